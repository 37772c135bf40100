#pragma once

#include "books/book_reader.h"

// Rich Text Format, by a small reader of our own that keeps to the text: paragraphs, the code pages of
// the document and its fonts (\ansicpg, \fcharset), \'xx bytes and \uN characters with their fallback
// skipped. Destinations that are not text (font, colour and style tables, pictures, objects, headers,
// footers, notes, document information, field codes, anything marked \*) and hidden text are left out,
// and so is a table of contents field's result.
class RtfReader : public BookReader {
public:
    QString format() const override { return QStringLiteral("RTF"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};
