// PDF files of any bytes through Poppler and our joining of its lines into paragraphs.

#include "book_checks.h"
#include "books/pdf_text_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    checkReading([&] { return pdfTextLayer(bytes, fuzzLimits()); });
    return 0;
}
