// FB2 documents of any bytes: the declared encoding, the XML walk with its guards, the tolerant
// reading of what is not well-formed, and the FB2 structure.

#include "book_checks.h"
#include "books/fb2_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    checkReading([&] { return fb2DocumentText(bytes, fuzzLimits()); });
    return 0;
}
