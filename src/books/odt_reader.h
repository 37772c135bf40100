#pragma once

#include "books/book_reader.h"

// An OpenDocument text: the body's paragraphs and headings, each on a line of its own. Notes, comments,
// tables of contents and other indexes, tracked deletions and hidden text are left out.
class OdtReader : public BookReader {
public:
    QString format() const override { return QStringLiteral("ODT"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};

// The text of a content.xml part.
QString odtContentText(const QByteArray& content, const BookLimits& limits);
