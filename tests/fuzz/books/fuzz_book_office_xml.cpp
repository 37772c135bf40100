// The XML inside the office containers, of any bytes: a DOCX main document (fields, content controls,
// revisions, hidden runs) and an ODT content part (notes, indexes, annotations).

#include "book_checks.h"
#include "books/docx_reader.h"
#include "books/odt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml = bytesOf(data, size);
    checkReading([&] { return docxDocumentText(xml, fuzzLimits()); });
    checkReading([&] { return odtContentText(xml, fuzzLimits()); });
    return 0;
}
