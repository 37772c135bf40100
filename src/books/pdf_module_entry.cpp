#include "books/pdf_module.h"
#include "books/pdf_text_layer.h"
#include "core/runtime_error.h"

extern "C" __attribute__((visibility("default"))) void
vocalibrum_pdf_read_1(const QByteArray& bytes, const BookLimits& limits, PdfModuleResult& result) {
    static_assert(std::is_same_v<decltype(&vocalibrum_pdf_read_1), PdfModuleRead>);
    try {
        result.text = pdfTextLayer(bytes, limits);
    } catch (const RuntimeError& refusal) {
        result.refused = true;
        result.refusal = refusal.description();
    }
}
