#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Where a caret stored as the view's offset stands in a file's bytes, found by walking the bytes rather
// than decoding them, so that the screen at the caret can be read before the whole file is.
//
// The view's offset counts what TextView's positions count: one per UTF-16 unit of the text, every line
// break (CR LF, a lone CR or LF, U+2029) two. Its place in the text is the first character start whose
// offset is at least the caret's, as BackgroundLoad takes it (a caret inside a break goes past it). A
// one-byte code page gives a character per byte; UTF-8 a unit per lead byte and two for a character
// beyond the BMP, whose second half is a place of its own.
class CaretBytePlace {
public:
    // What the bytes walked so far count up to; counts of stretches walked apart add up, each begun
    // with the two bytes before it as previous and beforePrevious.
    struct Counts {
        qint64 bytes = 0;
        qint64 index = 0;
        qint64 offset = 0;
        qint64 continuationsDue = 0;
        qint64 continuations = 0;
        uchar previous = 0;
        uchar beforePrevious = 0;
    };

    // From the start of the text, or, with counts, from where they end.
    CaretBytePlace(qint64 offset, bool utf8);
    CaretBytePlace(qint64 offset, bool utf8, const Counts& counts);

    // Walks on through the next bytes of the file; true once the place is found (the rest is not looked
    // at, nor is anything given later).
    bool feed(QByteArrayView bytes);
    // The file ended: a caret beyond it stands at the end.
    void end();
    // Until the place is found.
    Counts counts() const;
    static Counts add(const Counts& before, const Counts& stretch);

    bool found() const { return found_; }
    // Once found: the byte of the character at the place, the character's index in the text, the place's
    // index (one more than the character's inside a surrogate pair) and its offset.
    qint64 byte() const { return placeByte_; }
    qint64 characterIndex() const { return placeCharacter_; }
    qint64 index() const { return placeIndex_; }
    qint64 offset() const { return placeOffset_; }
    // The UTF-8 bytes before the place hold other continuation bytes than their leads call for: some
    // are not UTF-8, and the decoder's replacement characters would count otherwise.
    bool doubtful() const { return found_ && continuationsDue_ != continuations_; }

private:
    bool step(uchar byte);
    bool skipWord(quint64 word);
    bool skipBlock(const uchar* bytes);
    void place(qint64 characterIndex, qint64 index, qint64 offset);

    const qint64 target_;
    const bool utf8_;
    qint64 byte_ = 0; // of the next byte
    qint64 index_ = 0;
    qint64 offset_ = 0;
    uchar previous_ = 0;
    uchar beforePrevious_ = 0;
    qint64 continuationsDue_ = 0; // as the leads so far call for
    qint64 continuations_ = 0;
    bool found_ = false;
    qint64 placeByte_ = 0;
    qint64 placeCharacter_ = 0;
    qint64 placeIndex_ = 0;
    qint64 placeOffset_ = 0;
};
