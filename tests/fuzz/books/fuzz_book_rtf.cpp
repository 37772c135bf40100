// RTF documents of any bytes: groups, control words and their parameters, \bin, \u with its fallback,
// the code pages of fonts.

#include "book_checks.h"
#include "books/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader is chosen by "{\rtf"; what follows is anything.
    const QByteArray bytes = "{\\rtf1" + bytesOf(data, size);
    checkReading([&] { return RtfReader().read(bytes, fuzzLimits()); });
    return 0;
}
