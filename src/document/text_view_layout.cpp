#include "document/text_view_layout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QtGui/private/qtextdocument_p.h>
#include <QtMath>

#include <climits>
#include <vector>

namespace {

struct Run {
    int from;
    int to;
};

// A white-space character after which a line may break (a no-break space is no such place).
bool breakableSpace(QChar c) {
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

// Splits text[from, to) at its line break opportunities and keeps the pieces longer than LongRun.
void addLongPieces(QStringView text, int from, int to, std::vector<Run>& runs) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.constData() + from, to - from);
    int start = 0;
    for (qsizetype next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
        if (next - start > TextViewLayout::LongRun)
            runs.push_back({from + start, from + int(next)});
        start = int(next);
    }
}

// The runs of text without a line break opportunity that are longer than LongRun, in order. Only
// stretches between breakable spaces can hold one, and they are rare: the line breaking rules run on
// those alone.
std::vector<Run> longRuns(QStringView text) {
    std::vector<Run> runs;
    if (text.size() <= TextViewLayout::LongRun)
        return runs;
    int start = 0;
    const int size = int(text.size());
    for (int i = 0; i <= size; ++i) {
        if (i < size && !breakableSpace(text[i]))
            continue;
        if (i - start > TextViewLayout::LongRun)
            addLongPieces(text, start, i, runs);
        start = i + 1;
    }
    return runs;
}

} // namespace

TextViewLayout::TextViewLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document)
    , blockCount_(document->blockCount()) {}

QRectF TextViewLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid() || block.layout()->lineCount() > 0)
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    auto* self = const_cast<TextViewLayout*>(this);
    self->layOutLongRuns(block);
    const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    self->noteLaidOut(block);
    return rect;
}

void TextViewLayout::noteLaidOut(const QTextBlock& block) {
    const int newest = block.blockNumber();
    laidOut_.push_back(newest);
    // A block near the newest is still in sight, or soon will be: it is held on, as if laid out now.
    for (int turns = int(laidOut_.size()); int(laidOut_.size()) > HeldLayouts && turns > 0; --turns) {
        const int number = laidOut_.front();
        laidOut_.pop_front();
        if (qAbs(number - newest) <= KeepDistance) {
            laidOut_.push_back(number);
            continue;
        }
        const QTextBlock old = document()->findBlockByNumber(number);
        if (!old.isValid())
            continue;
        // The layout object goes, lines, glyphs and all, as when its block is removed; the block gets a
        // new one should it be laid out again. (Emptied only, its object would stay: some 200 bytes a
        // block, growing memory by 3 MB a MB of text read.) The block keeps its line count, so the
        // document's height does not change.
        const QTextBlockData* data = QTextDocumentPrivate::block(old);
        delete data->layout;
        data->layout = nullptr;
    }
}

// The toolkit relays out a block changed in place at once, without asking blockBoundingRect; a block
// with a long run is laid out here instead, with the same signals.
void TextViewLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
    const bool inOneBlock = first.isValid() && first == last && blocks == blockCount_;
    blockCount_ = blocks;
    if (inOneBlock && first.length() > LongRun) {
        const qreal heightBefore = blockBoundingRect(first).height();
        if (layOutLongRuns(first)) {
            if (blockBoundingRect(first).height() == heightBefore)
                emit updateBlock(first);
            else
                emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
            return;
        }
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

// As the toolkit lays out a block (the same margins, line width, positions and line count), but
// choosing the wrap mode line by line.
bool TextViewLayout::layOutLongRuns(const QTextBlock& block) {
    if (block.length() <= LongRun)
        return false;
    const QString text = block.text();
    const std::vector<Run> runs = longRuns(text);
    if (runs.empty())
        return false;

    QTextDocument* doc = document();
    const QTextOption option = doc->defaultTextOption();
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    const qreal margin = doc->documentMargin();
    qreal extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin += QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    const qreal lineWidth =
        (viewportWidth_ > 0 ? qreal(viewportWidth_) : qreal(INT_MAX)) - 2 * margin - extraMargin;

    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    layout->beginLayout();
    qreal height = 0;
    auto run = runs.begin();
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const int start = line.textStart();
        while (run != runs.end() && run->to <= start)
            ++run;
        const bool insideLongRun = run != runs.end() && run->from <= start && run->to - start > LongRun;
        layout->setTextOption(insideLongRun ? anywhere : option);
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    layout->setTextOption(option);

    const int linesBefore = doc->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != linesBefore)
        emit documentSizeChanged(documentSize());
    return true;
}
