/*
 * Records which stretch of an original text each part of its rewritten form came from, as an
 * ordered run of pieces covering the rewritten text without gaps. Each rewriting rebuilds the run
 * from left to right and looks its sources up through the old pieces, so ranges refer to the first
 * text however many rewritings came between. A lookup finds its first piece by binary search and
 * joins the sources of those that follow, which depends on that order and on length_ matching the
 * pieces' total.
 */
#include "reading/spoken_text_map.h"

#include <algorithm>
#include <limits>

SpokenTextMap::SpokenTextMap(qsizetype length)
    : length_(std::max<qsizetype>(length, 0)) {
    if (length_ > 0)
        pieces_.push_back({0, length_, 0, length_, true});
}

std::pair<qsizetype, qsizetype> SpokenTextMap::sourceOfPart(const Piece& piece, qsizetype a, qsizetype b) {
    // In a linear piece at 5 that comes from 8, part [7, 9) comes from [10, 12). A replacement
    // can't be divided, so any part of it answers with its whole source.
    if (piece.linear)
        return {piece.from + (a - piece.at), piece.from + (b - piece.at)};
    return {piece.from, piece.from + piece.fromLength};
}

void SpokenTextMap::append(std::vector<Piece>& pieces, Piece piece) {
    if (!pieces.empty()) {
        Piece& last = pieces.back();
        // Neighbours join only when their sources touch as well. After a removal the sources have
        // a gap, and joining across it would shift every later character's source.
        if (last.linear && piece.linear && last.from + last.fromLength == piece.from) {
            last.length += piece.length;
            last.fromLength += piece.fromLength;
            return;
        }
    }
    pieces.push_back(piece);
}

size_t SpokenTextMap::pieceAt(qsizetype at) const {
    const auto after = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                        [](qsizetype value, const Piece& piece) { return value < piece.at; });
    return after == pieces_.begin() ? 0 : size_t(after - pieces_.begin() - 1);
}

// On an untouched text of 10, the edit {4, 2, 3} leaves [0, 4) from [0, 4), [4, 7) from all of [4,
// 6), and [7, 11) from [6, 10).
void SpokenTextMap::apply(const std::vector<Edit>& edits) {
    if (edits.empty())
        return;
    std::vector<Piece> rewritten;
    rewritten.reserve(pieces_.size() + 2 * edits.size());
    qsizetype shift = 0;
    size_t piece = 0;
    qsizetype pos = 0; // in the text before the edits
    // Walks the old pieces over [pos, end), handing each part to take.
    auto walk = [&](qsizetype end, auto&& take) {
        // piece and pos carry over from one call to the next, so all edits are served in one pass;
        // this is why they must come sorted.
        while (pos < end && piece < pieces_.size()) {
            const Piece& current = pieces_[piece];
            const qsizetype pieceEnd = current.at + current.length;
            const qsizetype partEnd = std::min(end, pieceEnd);
            take(current, pos, partEnd);
            pos = partEnd;
            if (pos == pieceEnd)
                ++piece;
        }
    };
    auto keep = [&](const Piece& current, qsizetype a, qsizetype b) {
        const auto [from, to] = sourceOfPart(current, a, b);
        append(rewritten, {a + shift, b - a, from, to - from, current.linear});
    };
    for (const Edit& edit : edits) {
        walk(std::clamp<qsizetype>(edit.at, pos, length_), keep);
        qsizetype from = std::numeric_limits<qsizetype>::max();
        qsizetype to = std::numeric_limits<qsizetype>::min();
        walk(std::min(edit.at + edit.length, length_), [&](const Piece& current, qsizetype a, qsizetype b) {
            const auto [partFrom, partTo] = sourceOfPart(current, a, b);
            from = std::min(from, partFrom);
            to = std::max(to, partTo);
        });
        // Nothing was walked over. The lookup still reads the old pieces, as pos requires: a full
        // stop appended to 5 untouched characters gets the empty range [5, 5).
        if (from > to) {
            // An insertion: it comes from nothing, at the place of what precedes it.
            from = to = pos > 0 ? sourceOf(pos - 1, 1).second : 0;
        }
        if (edit.newLength > 0)
            rewritten.push_back({edit.at + shift, edit.newLength, from, to - from, false});
        shift += edit.newLength - edit.length;
    }
    walk(length_, keep);
    pieces_ = std::move(rewritten);
    length_ += shift;
}

std::pair<qsizetype, qsizetype> SpokenTextMap::sourceOf(qsizetype at, qsizetype length) const {
    if (pieces_.empty())
        return {0, 0};
    // A place past the end counts as the last character and a length below 1 as 1, so the loop
    // below meets at least one piece.
    at = std::clamp<qsizetype>(at, 0, length_ - 1);
    const qsizetype end = std::min(at + std::max<qsizetype>(length, 1), length_);
    qsizetype from = std::numeric_limits<qsizetype>::max();
    qsizetype to = std::numeric_limits<qsizetype>::min();
    for (size_t i = pieceAt(at); i < pieces_.size() && pieces_[i].at < end; ++i) {
        const Piece& piece = pieces_[i];
        const auto [partFrom, partTo] =
            sourceOfPart(piece, std::max(at, piece.at), std::min(end, piece.at + piece.length));
        // The result is one span, including what was removed in between: with [2, 4) cut from 6
        // characters, the remaining 4 together come from [0, 6).
        from = std::min(from, partFrom);
        to = std::max(to, partTo);
    }
    return {from, to};
}
