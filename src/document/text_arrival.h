#pragma once

#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

class TextView;

// Puts the rest of a text into the view around the piece of it that the view shows, in slices on the
// window's thread that each take less than a frame, so that the window goes on meanwhile. The view's
// document is not replaced (taking a document lays out every block of it at once); it grows in place.
// What the view shows stays on screen while text goes in above it. finished() is raised once the whole text
// is in; destroying the arrival earlier leaves the view with what is in so far.
class TextArrival : public QObject {
    Q_OBJECT
public:
    // The view's document holds text[from, to) (whole lines: from is 0 or a line start, to the end of
    // the text or the place of a line break); every character put in gets format.
    TextArrival(TextView& view, QString text, qsizetype from, qsizetype to, const QTextCharFormat& format,
                QObject* parent = nullptr);
    ~TextArrival() override;

    // 0 to 1000.
    int permille() const;
    bool done() const { return before_ == from_ && after_ == size_; }

    // A slice takes about this long at most (one piece of text more).
    static constexpr int SliceMs = 8;

signals:
    void finished();

private:
    void slice();
    void finish();

    TextView& view_;
    QString text_;
    QTextCharFormat format_;
    qsizetype size_;
    qsizetype from_;
    qsizetype to_;
    // text[0, before_) and text[to_, after_) are in; the cursors stand where the next text goes.
    qsizetype before_ = 0;
    qsizetype after_;
    QTextCursor front_;
    QTextCursor back_;
    bool undoWasEnabled_;
    QTimer timer_;
};
