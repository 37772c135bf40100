#pragma once

#include "books/book_reader.h"

// FictionBook 2, also zipped (".fb2.zip"): the main body, with the titles, paragraphs, verses and
// epigraphs in their order; the description, the notes bodies, note references and pictures left out.
// The XML prolog's encoding is honoured (FB2 files are often Windows-1251). A file that is not
// well-formed is read the tolerant way, as far as it goes.
class Fb2Reader : public BookReader {
public:
    QString format() const override { return QStringLiteral("FB2"); }
    bool recognises(const BookFile& file) const override;
    QString read(const QByteArray& bytes, const BookLimits& limits) const override;
};

// The text of an FB2 document given as bytes.
QString Fb2DocumentText(const QByteArray& document, const BookLimits& limits);
