#pragma once

#include "books/book_reader.h"

// An HTML or XHTML page saved as a file: the charset it declares (a byte order mark, a <meta>, an XML
// prolog), else UTF-8 when valid, else Windows-1251.
class HtmlReader : public BookReader {
public:
    QString format() const override { return QStringLiteral("HTML"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};
