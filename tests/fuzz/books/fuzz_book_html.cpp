// HTML pages of any bytes: the declared charset, entities, XHTML read as XML or the tolerant way.

#include "book_checks.h"
#include "books/html_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    checkReading([&] { return HtmlReader().read(bytes, fuzzLimits()); });
    return 0;
}
