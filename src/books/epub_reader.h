#pragma once

#include "books/book_reader.h"

// EPUB 2 and 3: the package's reading order (its spine), each chapter's XHTML read as HTML. Chapters
// the package marks as out of the reading order (linear="no"), the navigation document and a guide's
// table of contents are left out, and so are notes and note references within chapters.
class EpubReader : public BookReader {
public:
    QString format() const override { return QStringLiteral("EPUB"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};
