#pragma once

#include "core/runtime_error.h"
#include "document/view_document.h"

#include <QObject>
#include <QString>
#include <QTextCharFormat>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class LoadGate;
class QThread;
class QTextDocument;

// Reads and decodes a file on a thread of its own, so that the window goes on meanwhile however long the
// file, and builds the view's document of a piece of it: the screen to show first. finished() is raised on
// the owner's thread once the text and its piece (or the failure) are ready; the piece's document then
// belongs to that thread, and the rest of the text goes in around it (see TextArrival). Handing the view
// a document of the whole text would stall the window: the view lays out every block of a document it
// is given anew. Destroying the load gives it up and waits for its thread.
class BackgroundLoad : public QObject {
    Q_OBJECT
public:
    struct FileText {
        QString text;
        bool utf8 = false;
        QString tag; // the code-page tag the text was decoded by
    };
    // Reads and decodes; runs on the load's thread, so it must touch nothing of the window's. Raises
    // RuntimeError when the file cannot be read.
    using Reader = std::function<FileText(const QString& path)>;

    // The screen to show while the rest of the text goes in: a piece of the text around the caret,
    // whole lines, with the caret (or the selection) in it as it will be in the whole text.
    struct Preview {
        std::unique_ptr<QTextDocument> document;
        int selStart = 0; // offsets into the piece
        int selLength = 0;
        int textSelStart = 0; // where the caret will be in the whole text
        qsizetype from = 0;   // the piece is text[from, to)
        qsizetype to = 0;
    };

    struct Result {
        Preview preview; // its document is null on failure
        QString text;    // the whole text
        bool utf8 = false;
        QString tag;
        std::optional<RuntimeError> error;
    };
    // Where the caret goes in the text: at an offset (clipped to the text), or, for none, the whole text
    // selected (a DOS text: the caret at the start).
    using CaretPlace = std::optional<int>;

    // Starts at once; with a gate, the reading waits for it. The piece is taken around the caret place
    // (none: the start of the text).
    BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                   const DocumentDefaults& defaults, std::optional<CaretPlace> preview = std::nullopt,
                   std::shared_ptr<LoadGate> gate = nullptr, QObject* parent = nullptr);
    ~BackgroundLoad() override;

    QString path() const { return path_; }
    QTextCharFormat format() const { return format_; }
    // Once finished() has been raised; the result is handed over once.
    Result takeResult();

signals:
    void finished();

private:
    void run();
    void makePreview(const QString& text, const QString& tag);

    QString path_;
    Reader reader_;
    QTextCharFormat format_;
    DocumentDefaults defaults_;
    std::atomic<bool> cancelled_{false};
    std::optional<CaretPlace> previewPlace_;
    std::shared_ptr<LoadGate> gate_;
    Result result_;
    QThread* thread_ = nullptr;
};
