#include "document/caret_byte_place.h"

#include <QtEndian>

namespace {

constexpr quint64 ones = 0x0101010101010101;
constexpr quint64 highs = 0x8080808080808080;
// Eight bytes are counted at once, and a block of them when the place is not in it.
constexpr qsizetype blockWords = 128;

// The high bit of every byte of word that equals c (and no other).
quint64 equal(quint64 word, uchar c) {
    const quint64 x = word ^ (ones * c);
    return ~(((x & ~highs) + ~highs) | x) & highs;
}

// The sum of a word's bytes, each small enough that it stays under 256.
qint64 sum8(quint64 lanes) {
    return qint64((lanes * ones) >> 56);
}

// What each byte of a word adds, byte by byte (each at most 3).
struct Lanes {
    quint64 index = 0;
    quint64 offset = 0;
    quint64 continuationsDue = 0;
    quint64 continuations = 0;
    quint64 paragraphBytes = 0; // bytes 0xA9, the last of a U+2029 perhaps
};

Lanes lanesOf(quint64 word, bool previousCr, bool utf8) {
    const quint64 cr = equal(word, '\r');
    const quint64 lf = equal(word, '\n');
    const quint64 pairs = lf & ((cr << 8) | (previousCr ? 0x80 : 0));
    Lanes lanes;
    lanes.index = ones;
    if (utf8) {
        const quint64 continuation = word & ~(word << 1) & highs;
        const quint64 lead = word & (word << 1) & highs;
        const quint64 threePlus = lead & (word << 2);
        const quint64 four = threePlus & (word << 3);
        lanes.index = ones - (continuation >> 7) + (four >> 7);
        lanes.continuations = continuation >> 7;
        lanes.continuationsDue =
            ((lead & ~(word << 2)) >> 7) + 2 * ((threePlus & ~(word << 3)) >> 7) + 3 * (four >> 7);
        lanes.paragraphBytes = equal(word, 0xA9);
    }
    // A lane of an LF after a CR holds 2 before the subtraction: no borrow.
    lanes.offset = lanes.index + (cr >> 7) + (lf >> 7) - 2 * (pairs >> 7);
    return lanes;
}

struct BlockCounts {
    int breaks = 0;      // CRs and LFs
    int pairsFrom16 = 0; // LFs after a CR from byte 16 on
    int continuations = 0;
    int four = 0;
    int due = 0;
    int paragraphBytes = 0;
};

// Plain loops over a block of fixed length, which the compiler makes vector code of (twice as wide
// where the processor has it); their trip counts a multiple of the vector's length, or it keeps them as
// they are.
// Clones by instruction set exist only where the compiler makes them.
#if defined(__x86_64__) && defined(__GNUC__)
#define VOCALIBRUM_WIDEST_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VOCALIBRUM_WIDEST_VECTORS
#endif
VOCALIBRUM_WIDEST_VECTORS void countBlock(const uchar* bytes, bool utf8, BlockCounts* counts) {
    constexpr int length = 8 * blockWords;
    int breaks = 0;
    for (int i = 0; i < length; ++i)
        breaks += (bytes[i] == '\r') + (bytes[i] == '\n');
    int pairs = 0;
    for (int i = 16; i < length; ++i)
        pairs += (bytes[i] == '\n') & (bytes[i - 1] == '\r');
    counts->breaks = breaks;
    counts->pairsFrom16 = pairs;
    if (!utf8)
        return;
    int continuations = 0;
    int four = 0;
    int due = 0;
    int paragraphBytes = 0;
    for (int i = 0; i < length; ++i) {
        continuations += (bytes[i] & 0xC0) == 0x80;
        four += bytes[i] >= 0xF0;
        due += (bytes[i] >= 0xC0) + (bytes[i] >= 0xE0) + (bytes[i] >= 0xF0);
        paragraphBytes += bytes[i] == 0xA9;
    }
    counts->continuations = continuations;
    counts->four = four;
    counts->due = due;
    counts->paragraphBytes = paragraphBytes;
}

} // namespace

CaretBytePlace::CaretBytePlace(qint64 offset, bool utf8)
    : CaretBytePlace(offset, utf8, Counts()) {}

CaretBytePlace::CaretBytePlace(qint64 offset, bool utf8, const Counts& counts)
    : target_(offset)
    , utf8_(utf8)
    , byte_(counts.bytes)
    , index_(counts.index)
    , offset_(counts.offset)
    , previous_(counts.previous)
    , beforePrevious_(counts.beforePrevious)
    , continuationsDue_(counts.continuationsDue)
    , continuations_(counts.continuations) {}

CaretBytePlace::Counts CaretBytePlace::counts() const {
    return {byte_, index_, offset_, continuationsDue_, continuations_, previous_, beforePrevious_};
}

CaretBytePlace::Counts CaretBytePlace::add(const Counts& before, const Counts& stretch) {
    return {before.bytes + stretch.bytes,
            before.index + stretch.index,
            before.offset + stretch.offset,
            before.continuationsDue + stretch.continuationsDue,
            before.continuations + stretch.continuations,
            stretch.bytes > 0 ? stretch.previous : before.previous,
            stretch.bytes > 1    ? stretch.beforePrevious
            : stretch.bytes == 1 ? before.previous
                                 : before.beforePrevious};
}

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
    const Lanes lanes = lanesOf(word, previous_ == '\r', utf8_);
    // A U+2029 counts one more, on its last byte: left to the walk byte after byte.
    if (lanes.paragraphBytes)
        return false;
    const qint64 offset = sum8(lanes.offset);
    if (offset_ + offset > target_)
        return false;
    offset_ += offset;
    index_ += sum8(lanes.index);
    continuations_ += sum8(lanes.continuations);
    continuationsDue_ += sum8(lanes.continuationsDue);
    byte_ += 8;
    previous_ = uchar(word >> 56);
    beforePrevious_ = uchar(word >> 48);
    return true;
}

bool CaretBytePlace::skipBlock(const uchar* bytes) {
    constexpr int length = 8 * blockWords;
    BlockCounts counts;
    countBlock(bytes, utf8_, &counts);
    int pairs = counts.pairsFrom16 + (bytes[0] == '\n' && previous_ == '\r');
    for (int i = 1; i < 16; ++i)
        pairs += bytes[i] == '\n' && bytes[i - 1] == '\r';
    // A U+2029 counts one more, on its last byte: left to the walk byte after byte.
    if (utf8_ && counts.paragraphBytes)
        return false;
    const int index = utf8_ ? length - counts.continuations + counts.four : length;
    const int offset = index + counts.breaks - 2 * pairs;
    if (offset_ + offset > target_)
        return false;
    offset_ += offset;
    index_ += index;
    if (utf8_) {
        continuations_ += counts.continuations;
        continuationsDue_ += counts.due;
    }
    byte_ += length;
    previous_ = bytes[length - 1];
    beforePrevious_ = bytes[length - 2];
    return true;
}

bool CaretBytePlace::feed(QByteArrayView bytes) {
    if (found_)
        return true;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (size - i >= 8 * blockWords && skipBlock(p + i))
        i += 8 * blockWords;
    while (size - i >= 8) {
        if (!skipWord(qFromLittleEndian<quint64>(p + i))) {
            for (int k = 0; k < 8; ++k)
                if (step(p[i + k]))
                    return true;
        }
        i += 8;
        // Past the place's block: blocks again.
        while (size - i >= 8 * blockWords && i % (8 * blockWords) == 0 && skipBlock(p + i))
            i += 8 * blockWords;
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
