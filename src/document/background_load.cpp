#include "document/background_load.h"

#include "document/load_gate.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>

#include <limits>
#include <new>

namespace {
constexpr int previewBefore = BackgroundLoad::PreviewBefore;
constexpr int previewAfter = BackgroundLoad::PreviewAfter;

bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
}

// Index in text of the character at the view's offset (every line break counting two, as the view
// counts it); past the end, the text's size, and *offsetFound becomes the view's length of the text.
qsizetype indexOfOffset(const QString& text, qint64 offset, qint64* offsetFound) {
    const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qint64 at = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (at >= offset) {
            *offsetFound = at;
            return i;
        }
        if (c[i] == u'\r' && i + 1 < size && c[i + 1] == u'\n') {
            at += 2;
            ++i;
        } else {
            at += (c[i] == u'\r' || c[i] == u'\n' || c[i] == 0x2029) ? 2 : 1;
        }
    }
    *offsetFound = at;
    return size;
}

// The view's length of text[from, to).
int offsetLength(const QString& text, qsizetype from, qsizetype to) {
    int length = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (text.at(i) == u'\r' && i + 1 < to && text.at(i + 1) == u'\n')
            ++i;
        length += isBreak(text.at(i)) ? 2 : 1;
    }
    return length;
}

// From the start of the line that holds index, back to a line start about before characters earlier.
qsizetype lineStartBefore(const QString& text, qsizetype index, qsizetype before) {
    qsizetype start = qMax<qsizetype>(0, index - before);
    while (start > 0 && !isBreak(text.at(start - 1)))
        --start;
    // Not between the halves of a CR LF: the rest, put in before the piece, would end in a break of its own.
    if (start > 0 && start < text.size() && text.at(start - 1) == u'\r' && text.at(start) == u'\n')
        ++start;
    return start;
}

qsizetype lineEndAfter(const QString& text, qsizetype index, qsizetype after) {
    qsizetype end = qMin(text.size(), index + after);
    while (end < text.size() && !isBreak(text.at(end)))
        ++end;
    if (end > 0 && end < text.size() && text.at(end - 1) == u'\r' && text.at(end) == u'\n')
        --end;
    return end;
}

// The first screen around the character at index: whole lines about previewBefore before it and
// previewAfter after it, the caret there, or with wholeSelected all of the piece selected.
BackgroundLoad::Geometry geometryAt(const QString& text, qsizetype index, bool wholeSelected) {
    BackgroundLoad::Geometry geometry;
    geometry.from = lineStartBefore(text, index, previewBefore);
    geometry.to = lineEndAfter(text, index, previewAfter);
    if (wholeSelected)
        geometry.selLength = offsetLength(text, geometry.from, geometry.to);
    else
        geometry.selStart = offsetLength(text, geometry.from, index);
    return geometry;
}
} // namespace

BackgroundLoad::BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                               const DocumentDefaults& defaults, std::optional<CaretPlace> preview,
                               std::shared_ptr<LoadGate> gate, PieceReader pieceReader, QObject* parent)
    : QObject(parent)
    , path_(path)
    , reader_(std::move(reader))
    , format_(format)
    , defaults_(defaults)
    , previewPlace_(preview)
    , gate_(std::move(gate))
    , pieceReader_(std::move(pieceReader)) {
    thread_ = QThread::create([this] { run(); });
    thread_->start();
}

BackgroundLoad::~BackgroundLoad() {
    cancelled_ = true;
    if (gate_)
        gate_->open();
    thread_->wait();
    delete thread_;
}

BackgroundLoad::Result BackgroundLoad::takeResult() {
    thread_->wait();
    return std::move(result_);
}

void BackgroundLoad::makePreview(const QString& text, const QString& tag) {
    // No place given: the piece at the start, the caret there.
    const CaretPlace place = previewPlace_ ? *previewPlace_ : CaretPlace(0);
    const bool wholeSelected = !place && tag != QStringLiteral("DOS");
    // The whole text selected puts the caret at its end.
    const qint64 target = place ? qMax(0, *place) : wholeSelected ? std::numeric_limits<qint64>::max() : 0;
    qint64 caret = 0;
    const qsizetype index = indexOfOffset(text, target, &caret);
    Geometry geometry = geometryAt(text, index, wholeSelected);
    if (!wholeSelected)
        geometry.textSelStart = int(caret);
    Preview& preview = result_.preview;
    preview.from = geometry.from;
    preview.to = geometry.to;
    preview.selStart = geometry.selStart;
    preview.selLength = geometry.selLength;
    preview.textSelStart = geometry.textSelStart;
    preview.endsText = geometry.to == text.size();
    if (firstScreenHolds(geometry, text, result_.utf8, tag)) {
        result_.firstScreenHolds = true;
        return;
    }
    preview.document =
        buildViewDocument(text.sliced(preview.from, preview.to - preview.from), format_, defaults_);
}

bool BackgroundLoad::firstScreenHolds(const Geometry& geometry, const QString& text, bool utf8,
                                      const QString& tag) const {
    if (!firstScreenShown_ || utf8 != firstUtf8_ || tag != firstTag_ ||
        geometry.selStart != firstGeometry_.selStart || geometry.selLength != firstGeometry_.selLength ||
        geometry.textSelStart != firstGeometry_.textSelStart)
        return false;
    return QStringView(text).sliced(geometry.from, geometry.to - geometry.from) == QStringView(firstText_);
}

void BackgroundLoad::readFirstScreen() {
    const CaretPlace place = previewPlace_ ? *previewPlace_ : CaretPlace(0);
    std::optional<Piece> piece;
    try {
        piece = pieceReader_(path_, place);
    } catch (...) {
        return; // the whole text's reading says what is wrong
    }
    if (!piece)
        return;
    const QString& text = piece->text;
    const qsizetype index = piece->caret;
    if (index < 0 || index > text.size())
        return;
    // The piece must reach as far as the first screen would in the whole text, to a line's edges.
    if (!piece->startsText && index - previewBefore <= 0)
        return;
    if (!piece->endsText && index + previewAfter >= text.size())
        return;
    Geometry geometry = geometryAt(text, index, piece->wholeSelected);
    if ((!piece->startsText && geometry.from == 0) || (!piece->endsText && geometry.to >= text.size()))
        return;
    if (!piece->wholeSelected)
        geometry.textSelStart = int(piece->caretOffset);
    firstText_ = text.sliced(geometry.from, geometry.to - geometry.from);
    firstScreen_.document = buildViewDocument(firstText_, format_, defaults_);
    firstScreen_.document->moveToThread(thread());
    firstScreen_.from = geometry.from;
    firstScreen_.to = geometry.to;
    firstScreen_.selStart = geometry.selStart;
    firstScreen_.selLength = geometry.selLength;
    firstScreen_.textSelStart = geometry.textSelStart;
    firstScreen_.endsText = piece->endsText;
    firstGeometry_ = geometry;
    firstUtf8_ = piece->utf8;
    firstTag_ = piece->tag;
    firstScreenShown_ = true;
    if (!cancelled_)
        QMetaObject::invokeMethod(this, &BackgroundLoad::firstScreen, Qt::QueuedConnection);
}

void BackgroundLoad::run() {
    QThread* const owner = thread();
    if (pieceReader_ && !cancelled_)
        readFirstScreen();
    if (gate_)
        gate_->wait();
    if (cancelled_)
        return;
    try {
        FileText file = reader_(path_);
        if (cancelled_)
            return;
        result_.utf8 = file.utf8;
        result_.tag = file.tag;
        makePreview(file.text, file.tag);
        if (result_.preview.document)
            result_.preview.document->moveToThread(owner);
        result_.text = std::move(file.text);
    } catch (const RuntimeError& error) {
        result_.preview.document.reset();
        result_.firstScreenHolds = false;
        result_.error = error;
    } catch (const std::bad_alloc&) {
        result_.preview.document.reset();
        result_.firstScreenHolds = false;
        result_.error = RuntimeError(7, QStringLiteral("Недостаточно памяти для файла %1").arg(path_));
    }
    if (!cancelled_)
        QMetaObject::invokeMethod(this, &BackgroundLoad::finished, Qt::QueuedConnection);
}
