#include "document/text_view.h"

#include "core/ole_color.h"
#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "document/text_view_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr QChar paragraphSeparator = QChar::ParagraphSeparator;
// indexOf starts with a small window (the hit is usually near) and widens it up to the largest.
constexpr int firstWindow = 256;
constexpr int largestWindow = 16384;
constexpr int findWindow = 8192;
// Blocks longer than this are read in part rather than copied whole.
constexpr int longBlock = 4 * largestWindow;
// Font sizes beyond this make the layout crawl.
constexpr int largestFontSize = 1638;

QString withCrLf(QString text) {
    return text.replace(paragraphSeparator, QStringLiteral("\r\n"));
}

[[noreturn]] void invalidPropertyValue(const QString& what) {
    throw RuntimeError(RuntimeError::InvalidPropertyValue,
                       QStringLiteral("Недопустимое значение свойства: ") + what);
}

// System colours are the application palette's, not the view's own, whose colours the program changes.
// A value that names no colour is refused.
QColor toColor(quint32 value) {
    const std::optional<QColor> colour = OleColor::toColor(value, QApplication::palette());
    if (!colour)
        invalidPropertyValue(QString::number(value, 16));
    return *colour;
}

} // namespace

// Member calls change the cursor in several steps; the view reports the end result once, after the
// change (not from a destructor: a SelChange handler may throw).
template <class Change> void TextView::changeSelection(Change&& change, bool force) {
    struct Depth {
        int& depth;
        explicit Depth(int& d)
            : depth(++d) {}
        ~Depth() { --depth; }
    };
    {
        const Depth depth(batchDepth_);
        change();
    }
    noteSelection(force);
}

TextView::TextView(QWidget* parent)
    : QPlainTextEdit(parent) {
    auto* doc = new QTextDocument(this);
    layout_ = new TextViewLayout(doc);
    doc->setDocumentLayout(layout_);
    setDocument(doc);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { noteSelection(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { noteSelection(); });
}

// Offsets: a document position plus its block number, since each break before it reads as two
// characters instead of one.
int TextView::offsetOf(int position) const {
    return position + document()->findBlock(position).blockNumber();
}

TextView::Place TextView::placeOf(int offset) const {
    const QTextDocument* doc = document();
    offset = qBound(0, offset, textLength());
    const int lastPosition = doc->characterCount() - 1;
    const auto blockAt = [doc, lastPosition](int position) {
        return doc->findBlock(qBound(0, position, lastPosition)).blockNumber();
    };
    // The block b we look for has offset - b at its start or inside it (or on the next block's start when
    // offset is a LF). So b lies between blockAt(offset - high) - 1 and blockAt(offset - low): a few
    // rounds of that narrow the range quickly on lines of ordinary length, a binary search ends it.
    int low = 0;
    int high = blockAt(offset);
    for (int round = 0; round < 4 && high - low > 8; ++round) {
        const int newLow = qMax(low, blockAt(offset - high) - 1);
        const int newHigh = qMin(high, blockAt(offset - newLow));
        if (newLow == low && newHigh == high)
            break;
        low = newLow;
        high = newHigh;
    }
    // The last block whose first offset is at or before offset.
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (doc->findBlockByNumber(middle).position() + middle <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    const int within = offset - (block.position() + low);
    const int textLength = block.length() - 1;
    if (within > textLength)
        return {block.position() + textLength, true};
    return {block.position() + within, false};
}

// Document characters between two positions, breaks as CR LF; copies only that range. Blocks are read
// through their text, not through a cursor: placing a cursor lays its block out, which would shape every
// line the reading passes over. Only a long block read in part goes through a cursor.
QString TextView::documentText(int fromPosition, int toPosition) const {
    QString text;
    if (toPosition <= fromPosition)
        return text;
    text.reserve(toPosition - fromPosition + 64);
    for (QTextBlock block = document()->findBlock(fromPosition);
         block.isValid() && block.position() < toPosition; block = block.next()) {
        const int start = block.position();
        const int textLength = block.length() - 1;
        const int from = qMax(fromPosition, start) - start;
        const int to = qMin(toPosition - start, block.length());
        const int textTo = qMin(to, textLength);
        if (textTo > from) {
            if (textLength <= longBlock) {
                text += QStringView(block.text()).sliced(from, textTo - from);
            } else {
                QTextCursor cursor(document());
                cursor.setPosition(start + from);
                cursor.setPosition(start + textTo, QTextCursor::KeepAnchor);
                text += cursor.selectedText();
            }
        }
        if (to > textLength)
            text += QLatin1String("\r\n");
    }
    return text;
}

QString TextView::Text() const {
    return withCrLf(document()->toRawText());
}

void TextView::setText(const QString& text) {
    // setPlainText turns CR LF, lone LF and lone CR each into one paragraph break, drops the undo history
    // and gives the new text the character format at the caret.
    wordMark_ = QTextCursor();
    changeSelection([&] { setPlainText(text); }, true);
}

int TextView::textLength() const {
    // Every block but the last ends in a break of two characters; characterCount() counts one separator
    // per block, the last one included.
    const QTextDocument* doc = document();
    return doc->characterCount() + doc->blockCount() - 2;
}

int TextView::SelStart() const {
    return offsetOf(textCursor().selectionStart());
}

int TextView::SelLength() const {
    const QTextCursor cursor = textCursor();
    return offsetOf(cursor.selectionEnd()) - offsetOf(cursor.selectionStart());
}

void TextView::selectOffsets(int from, int to) {
    changeSelection([&] {
        QTextCursor cursor = textCursor();
        cursor.setPosition(placeOf(from).position);
        cursor.setPosition(placeOf(to).position, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    });
}

void TextView::setSelStart(int offset) {
    if (offset < 0)
        invalidPropertyValue(QStringLiteral("SelStart %1").arg(offset));
    selectOffsets(offset, offset);
}

void TextView::setSelLength(int length) {
    if (length < 0)
        invalidPropertyValue(QStringLiteral("SelLength %1").arg(length));
    const int start = SelStart();
    selectOffsets(start, int(qMin<qint64>(qint64(start) + length, textLength())));
}

QString TextView::SelText() const {
    const QTextCursor cursor = textCursor();
    return withCrLf(cursor.selectedText());
}

QString TextView::textBetween(int from, int to) const {
    const int length = textLength();
    from = qBound(0, from, length);
    to = qBound(0, to, length);
    if (to <= from)
        return {};
    const Place start = placeOf(from);
    const Place end = placeOf(to);
    QString text = documentText(start.position, end.position);
    // Half a break at either end.
    if (start.onLineFeed)
        text.remove(0, 1);
    if (end.onLineFeed)
        text.append(QLatin1Char('\r'));
    return text;
}

int TextView::indexOf(QChar c, int from) const {
    return indexOf(c, from, textLength());
}

int TextView::indexOf(QChar c, int from, int to) const {
    const int length = qMin(to, textLength());
    int start = qMax(0, from);
    int window = firstWindow;
    while (start < length) {
        const int end = int(qMin<qint64>(qint64(start) + window, length));
        const qsizetype hit = textBetween(start, end).indexOf(c);
        if (hit >= 0)
            return start + int(hit);
        start = end;
        window = qMin(window * 2, largestWindow);
    }
    return -1;
}

int TextView::lastIndexOf(QChar c, int from) const {
    int end = qMin(from, textLength() - 1) + 1;
    int window = firstWindow;
    while (end > 0) {
        const int start = qMax(0, end - window);
        const qsizetype hit = textBetween(start, end).lastIndexOf(c);
        if (hit >= 0)
            return start + int(hit);
        end = start;
        window = qMin(window * 2, largestWindow);
    }
    return -1;
}

// The search runs over the text as Text() reads it, so "\r\n" in what matches a line break. Windows
// overlap by what.size() - 1 characters, so a hit across a window's edge is found.
int TextView::Find(const QString& what, int start) {
    if (what.isEmpty())
        return -1;
    const int length = textLength();
    const int size = int(what.size());
    const int window = qMax(findWindow, 2 * size);
    int from = qMax(0, start);
    while (qint64(from) + size <= length) {
        const int end = int(qMin<qint64>(qint64(from) + window, length));
        const qsizetype hit = textBetween(from, end).indexOf(what, 0, Qt::CaseInsensitive);
        if (hit >= 0) {
            const int offset = from + int(hit);
            selectOffsets(offset, offset + size);
            return offset;
        }
        if (end == length)
            break;
        from = end - (size - 1);
    }
    return -1;
}

void TextView::setLoadedText(const QString& text, bool utf8, const std::function<void()>& setLook) {
    wordMark_ = QTextCursor();
    changeSelection(
        [&] {
            if (setLook) {
                // On a caret the attributes only become those that the next text put in takes.
                QTextCursor caret = textCursor();
                caret.setPosition(0);
                setTextCursor(caret);
                const FormatBatch look(*this);
                setLook();
            }
            setPlainText(text);
        },
        true);
    loadedAsUtf8_ = utf8;
}

void TextView::adoptDocument(std::unique_ptr<QTextDocument> document, bool utf8,
                             const QTextCharFormat& format) {
    auto* layout = qobject_cast<TextViewLayout*>(document->documentLayout());
    if (!layout)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Invalid procedure call: document"));
    QTextDocument* previous = this->document();
    layout->setViewportWidth(layout_->viewportWidth());
    // Normally given at the build already; each set here relays out every block.
    if (document->defaultFont() != previous->defaultFont())
        document->setDefaultFont(previous->defaultFont());
    if (document->documentMargin() != previous->documentMargin())
        document->setDocumentMargin(previous->documentMargin());
    document->setParent(this);
    changeSelection(
        [&] {
            setDocument(document.release());
            setCurrentCharFormat(format);
        },
        true);
    layout_ = layout;
    loadedAsUtf8_ = utf8;
    delete previous;
}

void TextView::showOnTop(int offset) {
    const int position = placeOf(offset).position;
    const QTextBlock block = document()->findBlock(position);
    // Laid out first: a block not yet laid out counts one line.
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    verticalScrollBar()->setValue(block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0));
}

void TextView::insertKeepingScreen(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
    // The view scrolls by lines, counted from the document's start: lines put in above the first one
    // shown would push the screen's text down out of sight. A mark on the first line's block moves with
    // its text, and the scroll bar follows it.
    QScrollBar* bar = verticalScrollBar();
    const QTextBlock top = firstVisibleBlock();
    const int within = bar->value() - top.firstLineNumber();
    QTextCursor mark(top);
    const int markBefore = mark.position();
    cursor.insertText(text, format);
    if (mark.position() != markBefore)
        bar->setValue(mark.block().firstLineNumber() + within);
}

DocumentDefaults TextView::documentDefaults() const {
    const QTextDocument* doc = document();
    return DocumentDefaults{doc->defaultFont().toString(), doc->documentMargin(), doc->defaultTextOption()};
}

QTextCharFormat TextView::lookFor(const std::function<void()>& setLook) {
    const FormatBatch look(*this);
    setLook();
    // What the batch gathered is the look; taken here, it is applied to nothing.
    QTextCharFormat format = currentCharFormat();
    format.merge(std::exchange(pendingFormat_, QTextCharFormat()));
    return format;
}

// The character format at the selection start: a cursor just after that character reports it.
QTextCharFormat TextView::formatAtSelection() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return cursor.charFormat();
    QTextCursor at(document());
    at.setPosition(cursor.selectionStart() + 1);
    return at.charFormat();
}

QFont TextView::fontAtSelection() const {
    return formatAtSelection().font().resolve(document()->defaultFont());
}

void TextView::mergeFormat(const QTextCharFormat& format) {
    if (formatBatchDepth_ > 0)
        pendingFormat_.merge(format);
    else
        mergeCurrentCharFormat(format);
}

TextView::FormatBatch::FormatBatch(TextView& view)
    : view_(view) {
    ++view_.formatBatchDepth_;
}

TextView::FormatBatch::~FormatBatch() {
    if (--view_.formatBatchDepth_ > 0)
        return;
    const QTextCharFormat format = std::exchange(view_.pendingFormat_, QTextCharFormat());
    if (!format.properties().isEmpty())
        view_.mergeCurrentCharFormat(format);
}

bool TextView::SelBold() const {
    return fontAtSelection().bold();
}

void TextView::setSelBold(const QVariant& value) {
    QTextCharFormat format;
    format.setFontWeight(CBool(value) ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

bool TextView::SelItalic() const {
    return fontAtSelection().italic();
}

void TextView::setSelItalic(const QVariant& value) {
    QTextCharFormat format;
    format.setFontItalic(CBool(value));
    mergeFormat(format);
}

bool TextView::SelStrikeThru() const {
    return fontAtSelection().strikeOut();
}

void TextView::setSelStrikeThru(const QVariant& value) {
    QTextCharFormat format;
    format.setFontStrikeOut(CBool(value));
    mergeFormat(format);
}

bool TextView::SelUnderline() const {
    return fontAtSelection().underline();
}

void TextView::setSelUnderline(const QVariant& value) {
    QTextCharFormat format;
    format.setFontUnderline(CBool(value));
    mergeFormat(format);
}

QString TextView::SelFontName() const {
    return fontAtSelection().family();
}

void TextView::setSelFontName(const QString& name) {
    if (name.trimmed().isEmpty())
        invalidPropertyValue(QStringLiteral("SelFontName \"%1\"").arg(name));
    QTextCharFormat format;
    format.setFontFamilies({name});
    mergeFormat(format);
}

int TextView::SelFontSize() const {
    const QFont font = fontAtSelection();
    const int points = qRound(font.pointSizeF());
    return points > 0 ? points : QFontInfo(font).pointSize();
}

void TextView::setSelFontSize(int points) {
    if (points <= 0 || points > largestFontSize)
        invalidPropertyValue(QStringLiteral("SelFontSize %1").arg(points));
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeFormat(format);
}

quint32 TextView::SelColor() const {
    const QBrush brush = formatAtSelection().foreground();
    return OleColor::fromColor(brush.style() == Qt::NoBrush ? palette().color(QPalette::Text)
                                                            : brush.color());
}

void TextView::setSelColor(quint32 colour) {
    QTextCharFormat format;
    format.setForeground(toColor(colour));
    mergeFormat(format);
}

quint32 TextView::BackColor() const {
    return OleColor::fromColor(palette().color(QPalette::Base));
}

void TextView::setBackColor(quint32 colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, toColor(colour));
    setPalette(colours);
}

void TextView::SetFocus() {
    // Only when one of our windows is active already: activating ours over another program's would
    // send the keys typed there into the text. Inactive, the window gives the view the focus when the
    // user comes back to it.
    if (QApplication::activeWindow())
        window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void TextView::setEditable(bool editable) {
    if (editable == !isReadOnly())
        return;
    setReadOnly(!editable);
    // Read-only alone would hide the caret and take the caret keys away: they still move and select.
    if (!editable)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TextView::resizeEvent(QResizeEvent* event) {
    // The toolkit relays the text out at the viewport's width when the width changes; the layout must
    // know that width before, since the relayout itself asks it for the blocks' extents.
    if (event->oldSize().width() != event->size().width())
        layout_->setViewportWidth(viewport()->width());
    QPlainTextEdit::resizeEvent(event);
}

void TextView::noteSelection(bool force) {
    if (batchDepth_ > 0)
        return;
    const int start = SelStart();
    const int length = SelLength();
    if (!force && start == lastSelStart_ && length == lastSelLength_)
        return;
    lastSelStart_ = start;
    lastSelLength_ = length;
    emit SelChange();
}
