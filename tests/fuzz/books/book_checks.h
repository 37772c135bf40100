#pragma once

// What every book reader promises of the text it gives, whatever the bytes: lines parted by "\n" alone,
// none empty, none starting or ending in a space, nothing invisible or controlling left in. A refusal
// is the program's error for a file it cannot read.

#include "books/book.h"
#include "core/runtime_error.h"
#include "support/fuzzing.h"

#include <QByteArray>
#include <QString>

#include <optional>

[[noreturn]] inline void bookCheckFailed(const char* what, const QString& text) {
    fuzzFail(__FILE__, __LINE__, what, visible(text));
}

inline void checkBookText(const QString& text) {
    if (text.isEmpty())
        return;
    if (text.startsWith(u'\n') || text.endsWith(u'\n') || text.contains(QStringLiteral("\n\n")))
        bookCheckFailed("an empty line", text);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n') {
            const char16_t c = text[i].unicode();
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0xFEFF || c == 0xA0 || c == 0x200B)
                bookCheckFailed("a character that shows nothing", text.mid(qMax<qsizetype>(0, i - 40), 80));
            continue;
        }
        if (text[lineStart] == u' ' || text[i - 1] == u' ')
            bookCheckFailed("a line with a space at an end", text.mid(lineStart, i - lineStart));
        lineStart = i + 1;
    }
}

// Small limits keep each run fast: the guards are the same, their bounds lower.
inline BookLimits fuzzLimits() {
    BookLimits limits;
    limits.maxFileSize = 4 * 1024 * 1024;
    limits.maxUnpackedSize = 8 * 1024 * 1024;
    limits.maxNestingDepth = 64;
    return limits;
}

// Reads through read twice: a refusal must be the program's error, and the same bytes give the same text.
template <class ReadFunction> void checkReading(ReadFunction read) {
    std::optional<QString> first;
    try {
        first = read();
    } catch (const RuntimeError& error) {
        if (error.number() != RuntimeError::InvalidFileFormat || error.description().isEmpty())
            bookCheckFailed("a refusal without its reason", error.description());
        return;
    }
    checkBookText(*first);
    if (read() != *first)
        bookCheckFailed("another text the second time", *first);
}
