#include "export/book_text.h"

#include "books/book_loading.h"
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/text_file.h"

namespace {

bool BreaksLine(QChar c) {
    // What the view's document starts a new paragraph at.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

QString WithViewLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 32);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!BreaksLine(c)) {
            result.append(c);
            continue;
        }
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        result.append(QLatin1String("\r\n"));
    }
    return result;
}

// The open command's reading of a single-byte file: its first characters, taken with CR LF breaks,
// tell CP866 from Windows-1251.
QString DecodeSingleByte(const QByteArray& bytes) {
    const QByteArray sample = bytes.first(qMin<qsizetype>(bytes.size(), CodePageSampleLength + 1));
    const QString start = WithViewLineBreaks(Cp1251Decode(sample));
    return DetectCodePage(start) == QStringLiteral("DOS") ? Cp866Decode(bytes) : Cp1251Decode(bytes);
}

} // namespace

BookText::BookText(const QString& text)
    : text_(WithViewLineBreaks(text)) {}

int BookText::IndexOf(QChar c, int from) const {
    if (from >= text_.size())
        return -1;
    return int(text_.indexOf(c, qMax(0, from)));
}

QString BookText::TextBetween(int from, int to) const {
    from = qBound(0, from, TextLength());
    to = qBound(0, to, TextLength());
    return to > from ? text_.mid(from, to - from) : QString();
}

BookText BookText::ReadFile(const QString& path) {
    // A book (FB2, EPUB, ...) gives its text as the open command shows it; a refused one throws.
    if (std::optional<Book> book = ReadBook(path))
        return BookText(book->text);
    TextFile file = ReadTextFile(path, 1, DecodeSingleByte);
    return BookText(file.text);
}
