// The text view's mark on the word being spoken.
#include "document/text_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace {

// Lines of what was read kept in sight above the word when the view scrolls to it.
constexpr int kLinesAbove = 2;
constexpr qreal kPenWidth = 2.0;

// Sum of the differences of the three colour channels, from 0 for equal colours to 765 for black
// against white; alpha is ignored.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The user chooses the background; the selection has the system's colour: the mark takes the colour
// that stands out best from both.
QColor markColour(const QPalette& palette) {
    static const std::array<QColor, 3> candidates{QColor(255, 140, 0), QColor(220, 0, 170),
                                                  QColor(0, 170, 60)};
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Each candidate counts by its smaller distance, so one close to either colour loses. With a
    // white base and a highlight of (0, 120, 215) the three score 370, 375 and 205, and the second
    // wins. On a tie the earlier candidate is kept.
    return *std::max_element(candidates.begin(), candidates.end(), [&](const QColor& a, const QColor& b) {
        return std::min(distance(a, base), distance(a, highlight)) <
               std::min(distance(b, base), distance(b, highlight));
    });
}

} // namespace

// An empty or reversed range removes the mark just as a negative from does. Setting the range
// already marked returns early, so it neither scrolls nor repaints.
void TextView::setWordMark(int from, int to) {
    if (from < 0 || to <= from) {
        if (!wordMark_.isNull()) {
            wordMark_ = QTextCursor();
            viewport()->update();
        }
        return;
    }
    const int start = placeOf(from).position;
    const int end = placeOf(to).position;
    if (!wordMark_.isNull() && wordMark_.selectionStart() == start && wordMark_.selectionEnd() == end)
        return;
    // The selection's own highlight is painted after extra selections, and would hide one: the mark
    // is drawn over the text in paintEvent.
    wordMark_ = QTextCursor(document());
    wordMark_.setPosition(start);
    wordMark_.setPosition(end, QTextCursor::KeepAnchor);
    scrollToWordMark();
    viewport()->update();
}

// The cursor moves with edits, so the offsets may differ from those given to setWordMark. Once the
// marked text is deleted the cursor has no selection, and this reports no mark.
std::pair<int, int> TextView::wordMark() const {
    if (wordMark_.isNull() || !wordMark_.hasSelection())
        return {-1, -1};
    return {offsetOf(wordMark_.selectionStart()), offsetOf(wordMark_.selectionEnd())};
}

QList<QRect> TextView::wordMarkRects() const {
    QList<QRect> rects;
    if (wordMark_.isNull() || !wordMark_.hasSelection())
        return rects;
    const int start = wordMark_.selectionStart();
    const int end = wordMark_.selectionEnd();
    const QPointF offset = contentOffset();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        // A block not laid out, or whose layout TextViewLayout has dropped, has no lines to
        // measure.
        if (!layout || layout->lineCount() == 0)
            continue;
        const QPointF origin = blockBoundingGeometry(block).translated(offset).topLeft();
        const int from = qMax(start, block.position()) - block.position();
        // A block's length counts its separator, which is left out here. For a block at 100 of
        // length 21 and a mark from 110 to 130, from is 10 and to is 20; the next block supplies
        // the rest.
        const int to = qMin(end, block.position() + block.length() - 1) - block.position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineFrom = qMax(from, line.textStart());
            const int lineTo = qMin(to, line.textStart() + line.textLength());
            if (lineTo <= lineFrom)
                continue;
            // In right-to-left text the later position lies further left, hence the minimum and
            // the absolute width below.
            const qreal left = line.cursorToX(lineFrom);
            const qreal right = line.cursorToX(lineTo);
            rects.append(QRectF(origin.x() + qMin(left, right), origin.y() + line.y(), qAbs(right - left),
                                line.height())
                             .toAlignedRect());
        }
    }
    return rects;
}

void TextView::scrollToWordMark() {
    const int start = wordMark_.selectionStart();
    QTextCursor atStart(document());
    atStart.setPosition(start);
    const QRect inSight = viewport()->rect();
    const QRect cursor = cursorRect(atStart);
    // Both ends of the caret's left edge must be visible, so a line cut off at the top or bottom
    // also causes a scroll.
    if (inSight.contains(cursor.topLeft()) && inSight.contains(cursor.bottomLeft()))
        return;
    const QTextBlock block = document()->findBlock(start);
    // Lays the block out when it has not been yet, so that its lines are known.
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(start - block.position());
    const int lineNumber = block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
    verticalScrollBar()->setValue(qMax(0, lineNumber - kLinesAbove));
}

void TextView::paintEvent(QPaintEvent* event) {
    // The text and selection are painted first so that the outline lands on top of them.
    QPlainTextEdit::paintEvent(event);
    const QList<QRect> rects = wordMarkRects();
    if (rects.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(markColour(palette()), kPenWidth));
    painter.setBrush(Qt::NoBrush);
    for (const QRect& rect : rects)
        painter.drawRoundedRect(QRectF(rect).adjusted(-1, 0, 1, 0), 3, 3);
}
