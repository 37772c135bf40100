#pragma once

#include <QPlainTextDocumentLayout>

#include <deque>

// The text view's document layout: the toolkit's own, but linear in the length of a line whatever its
// text. The toolkit wraps at word boundaries and breaks a word anywhere only when it does not fit on a
// line; to find that out it measures the whole word first, and does so again for every line the word
// fills, so a 1 MB line without a space took a minute to lay out. Here a paragraph holding a run
// without a break opportunity longer than LongRun characters is laid out line by line: a line that
// starts inside such a run, with more than LongRun characters of it still to come, breaks anywhere
// from the start, which is where the toolkit would have broken it after measuring; every other line
// wraps as the toolkit wraps it. Other paragraphs are left to the toolkit.
//
// A block once laid out and shown keeps its lines and glyphs (about a kilobyte a line of text), so
// reading through a book would grow memory with every screen it passed. The layout keeps the last
// HeldLayouts blocks it laid out and drops the layouts of older ones farther than KeepDistance blocks
// from the newest: such a block is laid out again should it come back into sight.
class TextViewLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // Longer than any line is wide, at any sensible width and font.
    static constexpr int LongRun = 4096;
    static constexpr int HeldLayouts = 2048;
    static constexpr int KeepDistance = 512;

    explicit TextViewLayout(QTextDocument* document);

    QRectF blockBoundingRect(const QTextBlock& block) const override;
    // The width the toolkit lays the paragraphs out at: the view's viewport width from the view's first
    // resize on, none (no wrapping) before it. The view sets it before the toolkit relays out.
    void setViewportWidth(int width) { viewportWidth_ = width; }
    int viewportWidth() const { return viewportWidth_; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays the block out when it holds a long run; false (and nothing done) when it holds none.
    bool layOutLongRuns(const QTextBlock& block);

    void noteLaidOut(const QTextBlock& block);

    int viewportWidth_ = 0;
    int blockCount_ = 1;
    // Numbers of the blocks laid out, oldest first (an edit may have moved them since: a wrong block
    // dropped is only laid out again).
    std::deque<int> laidOut_;
};
