#include "books/pdf_reader.h"

#include "books/book_refusal.h"
#include "books/pdf_module.h"
#include "core/program_module.h"

bool PdfReader::recognises(const BookFile& file) const {
    // Without the name the signature must open the file: a text that merely speaks of it is no PDF.
    return file.head().startsWith("%PDF-") || file.nameEndsWith(".pdf");
}

QString PdfReader::read(const QByteArray& bytes, const BookLimits& limits) const {
    QString error;
    const auto entry = reinterpret_cast<PdfModuleRead>(
        ProgramModule::entry(QString::fromLatin1(PdfModuleFile), PdfModuleEntry, &error));
    if (!entry)
        throw bookRefusal(QStringLiteral("Файлы PDF не читаются: %1").arg(error));
    PdfModuleResult result;
    entry(bytes, limits, result);
    if (result.refused)
        throw bookRefusal(result.refusal);
    return result.text;
}
