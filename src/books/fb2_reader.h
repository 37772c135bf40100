#pragma once

#include "books/book_reader.h"

#include <optional>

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
QString fb2DocumentText(const QByteArray& document, const BookLimits& limits);

// The two ways fb2DocumentText reads a well-formed document (as xmlForReader gives it): cut into about
// count pieces read side by side, and in one go. Nothing when it is not well-formed (or, in pieces,
// cannot be cut); both raise the same refusals.
std::optional<QString> fb2TextInPieces(const QByteArray& xml, int count, const BookLimits& limits);
std::optional<QString> fb2TextInOnePiece(const QByteArray& xml, const BookLimits& limits);
