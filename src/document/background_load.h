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

    // Starts at once.
    BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                   QObject* parent = nullptr);
    ~BackgroundLoad() override;

    QString path() const { return path_; }
    QTextCharFormat format() const { return format_; }
    // 0 to 1000.
    int permille() const;
    // Once Done has been raised; the result is handed over once.
    Result takeResult();

signals:
    void Done();

private:
    void run();

    QString path_;
    Reader reader_;
    QTextCharFormat format_;
    BuildProgress progress_;
    std::atomic<int> readPermille_{0};
    Result result_;
    QThread* thread_ = nullptr;
};
