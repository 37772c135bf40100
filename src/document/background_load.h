#pragma once

#include "core/runtime_error.h"
#include "document/view_document.h"

#include <QObject>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <optional>

class QThread;
class QTextDocument;

// Reads a file and builds the text view's document of it on a thread of its own, so that the window
// goes on meanwhile however long the file. Done is raised on the owner's thread once the document (or
// the failure) is ready; the document then belongs to that thread. Destroying the load gives it up and
// waits for its thread, which looks at that between pieces of its work.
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

    struct Result {
        std::unique_ptr<QTextDocument> document; // null on failure
        bool utf8 = false;
        QString tag;
        std::optional<RuntimeError> error;
    };

    // The screen to show while the whole text is still being built: a piece of the text around the
    // caret, with the caret (or the selection) in it as it will be in the whole text.
    struct Preview {
        std::unique_ptr<QTextDocument> document;
        int selStart = 0; // offsets into the piece
        int selLength = 0;
        int textSelStart = 0; // where the caret will be in the whole text
    };
    // Where the caret goes in the text: at an offset (clipped to the text), or, for none, the whole text
    // selected (a DOS text: the caret at the start).
    using CaretPlace = std::optional<int>;

    // Starts at once. With a caret place, a Preview is made first.
    BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                   const DocumentDefaults& defaults, std::optional<CaretPlace> preview = std::nullopt,
                   QObject* parent = nullptr);
    ~BackgroundLoad() override;

    QString path() const { return path_; }
    QTextCharFormat format() const { return format_; }
    // 0 to 1000.
    int permille() const;
    // Once Done has been raised; the result is handed over once.
    Result takeResult();
    // Once PreviewReady has been raised.
    Preview takePreview();

signals:
    void PreviewReady();
    void Done();

private:
    void run();
    void makePreview(const QString& text, const QString& tag);

    QString path_;
    Reader reader_;
    QTextCharFormat format_;
    DocumentDefaults defaults_;
    BuildProgress progress_;
    std::atomic<int> readPermille_{0};
    std::optional<CaretPlace> previewPlace_;
    Preview preview_;
    Result result_;
    QThread* thread_ = nullptr;
};
