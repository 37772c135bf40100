#include "document/text_arrival.h"

#include "document/text_view.h"

#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTextDocument>

namespace {

// Text goes in in pieces of about this many characters (about a millisecond each).
constexpr qsizetype pieceLength = 16 * 1024;

// Where the piece from `from` may end, at most at `limit`: never inside a CR LF pair (the halves would
// make two breaks) nor inside a surrogate pair.
qsizetype pieceEnd(const QString& text, qsizetype from, qsizetype limit) {
    qsizetype end = qMin(limit, from + pieceLength);
    while (end < limit && end > from + 1 &&
           ((text.at(end - 1) == u'\r' && text.at(end) == u'\n') || text.at(end - 1).isHighSurrogate()))
        --end;
    return end;
}

} // namespace

TextArrival::TextArrival(TextView& view, QString text, qsizetype from, qsizetype to,
                         const QTextCharFormat& format, QObject* parent)
    : QObject(parent)
    , view_(view)
    , text_(std::move(text))
    , format_(format)
    , size_(text_.size())
    , from_(from)
    , to_(to)
    , after_(to)
    , front_(view.document())
    , back_(view.document()) {
    QTextDocument* document = view.document();
    // The text comes from a file: nothing of it is for undo.
    undoWasEnabled_ = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    back_.movePosition(QTextCursor::End);
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &TextArrival::slice);
    if (done())
        QMetaObject::invokeMethod(this, &TextArrival::finish, Qt::QueuedConnection);
    else
        timer_.start();
}

TextArrival::~TextArrival() {
    if (!done())
        view_.document()->setUndoRedoEnabled(undoWasEnabled_);
}

int TextArrival::permille() const {
    const qsizetype rest = size_ - (to_ - from_);
    if (rest <= 0)
        return 1000;
    return int(1000 * (before_ + after_ - to_) / rest);
}

void TextArrival::slice() {
    QElapsedTimer clock;
    clock.start();
    // Each piece would be told to a screen reader as text typed in, and the caret as moved. The layout
    // hears of the pieces all the same: the document calls it, not through its signals.
    const QSignalBlocker quiet(view_.document());
    // What follows the piece first: it goes in out of sight.
    while (after_ < size_ && clock.elapsed() < SliceMs) {
        const qsizetype end = pieceEnd(text_, after_, size_);
        back_.insertText(text_.sliced(after_, end - after_), format_);
        after_ = end;
    }
    while (after_ == size_ && before_ < from_ && clock.elapsed() < SliceMs) {
        const qsizetype end = pieceEnd(text_, before_, from_);
        view_.insertKeepingScreen(front_, text_.sliced(before_, end - before_), format_);
        before_ = end;
    }
    if (done())
        finish();
    else
        timer_.start();
}

void TextArrival::finish() {
    QTextDocument* document = view_.document();
    document->setUndoRedoEnabled(undoWasEnabled_);
    document->setModified(false);
    // The text is in the view now; the copy goes.
    text_ = QString();
    emit finished();
}
