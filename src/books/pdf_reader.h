#pragma once

#include "books/book_reader.h"

// The text layer of a PDF, through Poppler: words in reading order, lines joined into paragraphs by
// their geometry (a wider gap, a short last line, an indented first line or another font size start a
// new one), words hyphenated at a line's end joined again, and the running heads and page numbers that
// repeat at the top or bottom of the pages, and a table of contents' entries, left out. A PDF that is
// damaged, asks for a password or has no text (scanned pages) is refused.
class PdfReader : public BookReader {
public:
    QString format() const override { return QStringLiteral("PDF"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};
