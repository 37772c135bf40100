// An FB2 document of any bytes read in pieces side by side and in one go: whenever the pieces can be
// cut and are all well-formed, the whole is well-formed and gives the same text; a refusal in one way
// is a refusal in the other.

#include "book_checks.h"
#include "books/book_encoding.h"
#include "books/fb2_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int count = 2 + data[0] % 7;
    const QByteArray xml = xmlForReader(bytesOf(data + 1, size - 1));
    std::optional<QString> inPieces, whole;
    bool piecesRefused = false, wholeRefused = false;
    try {
        inPieces = fb2TextInPieces(xml, count, fuzzLimits());
    } catch (const RuntimeError&) {
        piecesRefused = true;
    }
    try {
        whole = fb2TextInOnePiece(xml, fuzzLimits());
    } catch (const RuntimeError&) {
        wholeRefused = true;
    }
    if (piecesRefused) {
        if (!wholeRefused)
            bookCheckFailed("refused in pieces only", whole.value_or(QStringLiteral("(damaged)")));
        return 0;
    }
    if (!inPieces)
        return 0;
    if (wholeRefused || !whole)
        bookCheckFailed("pieces well-formed, the whole not", *inPieces);
    if (*whole != *inPieces)
        bookCheckFailed("other text in pieces", *inPieces + QStringLiteral("\n----\n") + *whole);
    checkBookText(*whole);
    return 0;
}
