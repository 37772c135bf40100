#include "document/caret_byte_place.h"

#include <QtEndian>

#include <bit>

namespace {

constexpr quint64 ones = 0x0101010101010101;
constexpr quint64 highs = 0x8080808080808080;

// The high bit of every byte of word that equals c (and no other).
quint64 equal(quint64 word, uchar c) {
    const quint64 x = word ^ (ones * c);
    return ~(((x & ~highs) + ~highs) | x) & highs;
}

int count(quint64 mask) {
    return std::popcount(mask);
}

} // namespace

CaretBytePlace::CaretBytePlace(qint64 offset, bool utf8)
    : target_(offset)
    , utf8_(utf8) {}

void CaretBytePlace::place(qint64 characterIndex, qint64 index, qint64 offset) {
    found_ = true;
    placeByte_ = byte_ - 1;
    placeCharacter_ = characterIndex;
    placeIndex_ = index;
    placeOffset_ = offset;
}

bool CaretBytePlace::step(uchar byte) {
    const uchar previous = previous_;
    const uchar beforePrevious = beforePrevious_;
    beforePrevious_ = previous_;
    previous_ = byte;
    ++byte_;
    if (utf8_ && (byte & 0xC0) == 0x80) {
        ++continuations_;
        // U+2029, a break: two.
        if (byte == 0xA9 && previous == 0x80 && beforePrevious == 0xE2)
            ++offset_;
        return false;
    }
    // The LF of a CR LF: one break with the CR.
    if (byte == '\n' && previous == '\r') {
        ++index_;
        return false;
    }
    if (offset_ >= target_) {
        place(index_, index_, offset_);
        return true;
    }
    if (utf8_ && byte >= 0xF0) {
        if (offset_ + 1 >= target_) {
            place(index_, index_ + 1, offset_ + 1);
            return true;
        }
        index_ += 2;
        offset_ += 2;
        continuationsDue_ += 3;
        return false;
    }
    if (utf8_ && byte >= 0xC0)
        continuationsDue_ += byte >= 0xE0 ? 2 : 1;
    ++index_;
    offset_ += (byte == '\r' || byte == '\n') ? 2 : 1;
    return false;
}

// Eight bytes at once when the place is not among them: their counts, not byte after byte.
bool CaretBytePlace::skipWord(quint64 word) {
    const quint64 cr = equal(word, '\r');
    const quint64 lf = equal(word, '\n');
    const quint64 pairs = lf & ((cr << 8) | (previous_ == '\r' ? 0x80 : 0));
    qint64 index = 8;
    if (utf8_) {
        // A U+2029 counts one more, on its last byte: left to the walk byte after byte.
        if (equal(word, 0xA9))
            return false;
        const quint64 continuation = word & ~(word << 1) & highs;
        const quint64 lead = word & (word << 1) & highs;
        const quint64 threePlus = lead & (word << 2);
        const quint64 four = threePlus & (word << 3);
        index = 8 - count(continuation) + count(four);
        const qint64 offset = index + count(cr) + count(lf) - 2 * count(pairs);
        if (offset_ + offset > target_)
            return false;
        continuations_ += count(continuation);
        continuationsDue_ +=
            count(lead & ~(word << 2)) + 2 * count(threePlus & ~(word << 3)) + 3 * count(four);
        offset_ += offset;
    } else {
        const qint64 offset = index + count(cr) + count(lf) - 2 * count(pairs);
        if (offset_ + offset > target_)
            return false;
        offset_ += offset;
    }
    index_ += index;
    byte_ += 8;
    previous_ = uchar(word >> 56);
    beforePrevious_ = uchar(word >> 48);
    return true;
}

bool CaretBytePlace::feed(QByteArrayView bytes) {
    if (found_)
        return true;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (size - i >= 8) {
        if (!skipWord(qFromLittleEndian<quint64>(p + i))) {
            for (int k = 0; k < 8; ++k)
                if (step(p[i + k]))
                    return true;
        }
        i += 8;
    }
    for (; i < size; ++i)
        if (step(p[i]))
            return true;
    return false;
}

void CaretBytePlace::end() {
    if (found_)
        return;
    ++byte_; // place() takes the byte before
    place(index_, index_, offset_);
}
