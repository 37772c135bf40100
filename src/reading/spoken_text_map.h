#pragma once

#include <QtGlobal>
#include <utility>
#include <vector>

// Where each character of a rewritten chunk came from in the chunk as the view shows it. Begins as the
// identity of the chunk and follows each rewriting (a removed hyphen and break, a dictionary
// replacement): a character that a rewriting put in comes from all the characters it replaced. Kept as
// pieces, so it grows with the number of rewritings, not with the chunk's length.
class SpokenTextMap {
public:
    // A text of that length, not rewritten yet.
    explicit SpokenTextMap(qsizetype length = 0);

    // length characters at `at` became newLength characters (0 for a removal, length 0 for an insertion).
    struct Edit {
        qsizetype at;
        qsizetype length;
        qsizetype newLength;
    };
    // Applies edits made together, sorted by place and not overlapping, their places in the text as it
    // was before them.
    void apply(const std::vector<Edit>& edits);
    void apply(const Edit& edit) { apply(std::vector<Edit>{edit}); }

    // The range of the original chunk [first, second) that the characters [at, at + length) of the
    // rewritten text came from; empty where they came from nothing (an appended full stop). Clipped to
    // the text.
    std::pair<qsizetype, qsizetype> sourceOf(qsizetype at, qsizetype length) const;
    qsizetype length() const { return length_; }

private:
    struct Piece {
        qsizetype at;         // in the rewritten text
        qsizetype length;     // in the rewritten text
        qsizetype from;       // in the original chunk
        qsizetype fromLength; // in the original chunk
        bool linear;          // character i comes from from + i; else each comes from all of the source
    };
    // The piece that holds character `at`, by its index.
    size_t pieceAt(qsizetype at) const;
    // Part [a, b) of a piece, as the source range it came from.
    static std::pair<qsizetype, qsizetype> sourceOfPart(const Piece& piece, qsizetype a, qsizetype b);
    static void append(std::vector<Piece>& pieces, Piece piece);

    std::vector<Piece> pieces_;
    qsizetype length_ = 0;
};
