#pragma once

#include "books/book_reader.h"

// A word-processing document in the Office Open XML format: the main document's paragraphs, headings
// and table cells, each on a line of its own. Deleted revisions, hidden text, field codes, tables of
// contents (as a field or as a content control) and the duplicates that compatibility fallbacks carry
// are left out; notes live in parts of their own and are not read.
class DocxReader : public BookReader {
public:
    QString format() const override { return QStringLiteral("DOCX"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};

// The text of a main document part.
QString docxDocumentText(const QByteArray& document, const BookLimits& limits);
