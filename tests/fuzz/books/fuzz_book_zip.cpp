// Zip containers of any bytes read as EPUB, DOCX, ODT and zipped FB2: the archive's limits (entries,
// unpacked size, packing ratio), damage and encryption, and the parts each format looks for.

#include "book_checks.h"
#include "books/docx_reader.h"
#include "books/epub_reader.h"
#include "books/fb2_reader.h"
#include "books/odt_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    checkReading([&] { return EpubReader().read(bytes, fuzzLimits()); });
    checkReading([&] { return DocxReader().read(bytes, fuzzLimits()); });
    checkReading([&] { return OdtReader().read(bytes, fuzzLimits()); });
    checkReading([&] { return Fb2Reader().read(bytes, fuzzLimits()); });
    return 0;
}
