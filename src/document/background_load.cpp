#include "document/background_load.h"

#include "document/load_gate.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>

#include <limits>
#include <new>

namespace {
// The piece holds about this much text before the caret and after it: more than any screen shows.
constexpr int previewBefore = 16 * 1024;
constexpr int previewAfter = 32 * 1024;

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
} // namespace

BackgroundLoad::BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                               const DocumentDefaults& defaults, std::optional<CaretPlace> preview,
                               std::shared_ptr<LoadGate> gate, QObject* parent)
    : QObject(parent)
    , path_(path)
    , reader_(std::move(reader))
    , format_(format)
    , defaults_(defaults)
    , previewPlace_(preview)
    , gate_(std::move(gate)) {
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
    Preview& preview = result_.preview;
    preview.from = lineStartBefore(text, index, previewBefore);
    preview.to = lineEndAfter(text, index, previewAfter);
    preview.document =
        buildViewDocument(text.sliced(preview.from, preview.to - preview.from), format_, defaults_);
    if (wholeSelected) {
        preview.selLength = offsetLength(text, preview.from, preview.to);
    } else {
        preview.selStart = offsetLength(text, preview.from, index);
        preview.textSelStart = int(caret);
    }
}

void BackgroundLoad::run() {
    QThread* const owner = thread();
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
        result_.preview.document->moveToThread(owner);
        result_.text = std::move(file.text);
    } catch (const RuntimeError& error) {
        result_.preview.document.reset();
        result_.error = error;
    } catch (const std::bad_alloc&) {
        result_.preview.document.reset();
        result_.error = RuntimeError(7, QStringLiteral("Недостаточно памяти для файла %1").arg(path_));
    }
    if (!cancelled_)
        QMetaObject::invokeMethod(this, &BackgroundLoad::finished, Qt::QueuedConnection);
}
