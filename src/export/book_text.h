#pragma once

#include <QString>

// A text to be saved as speech, held as the text view holds it: every line break is CR LF, and offsets
// count the same characters as the view's. It offers the operations the chunk selection walks with.
class BookText {
public:
    BookText() = default;
    // Line breaks are taken as the view takes them (CR LF, a lone CR or LF, and the paragraph and
    // frame separators each become one CR LF).
    explicit BookText(const QString& text);

    int textLength() const { return int(text_.size()); }
    int indexOf(QChar c, int from) const;
    QString textBetween(int from, int to) const;
    const QString& text() const { return text_; }

    // Reads a text file as the open command does: UTF-8 when it is, else Windows-1251 or, when its
    // first characters say so, CP866. Throws RuntimeError (53 missing, 75 unreadable or too large).
    static BookText readFile(const QString& path);

private:
    QString text_;
};
