#include "export/book_text.h"

#include "books/book_loading.h"
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/text_file.h"

namespace {

bool breaksLine(QChar c) {
    // What the view's document starts a new paragraph at.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

QString withViewLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 32);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!breaksLine(c)) {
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
QString decodeSingleByte(const QByteArray& bytes) {
    const QByteArray sample = bytes.first(qMin<qsizetype>(bytes.size(), CodePageSampleLength + 1));
    const QString start = withViewLineBreaks(cp1251Decode(sample));
    return detectCodePage(start) == QStringLiteral("DOS") ? cp866Decode(bytes) : cp1251Decode(bytes);
}

} // namespace

BookText::BookText(const QString& text)
    : text_(withViewLineBreaks(text)) {}

int BookText::indexOf(QChar c, int from) const {
    if (from >= text_.size())
        return -1;
    return int(text_.indexOf(c, qMax(0, from)));
}

QString BookText::textBetween(int from, int to) const {
    from = qBound(0, from, textLength());
    to = qBound(0, to, textLength());
    return to > from ? text_.mid(from, to - from) : QString();
}

BookText BookText::readFile(const QString& path) {
    // A book (FB2, EPUB, ...) gives its text as the open command shows it; a refused one throws.
    if (std::optional<Book> book = readBook(path))
        return BookText(book->text);
    TextFile file = readTextFile(path, 1, decodeSingleByte);
    return BookText(file.text);
}
