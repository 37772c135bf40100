#pragma once

#include "document/background_load.h"
#include "document/first_screen_reading.h"

#include <QString>
#include <QTextDocument>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

// The first screen's piece of the stored last file, read on a thread of its own from the program's first
// moments, so that it is ready when the startup's reopening asks for it. It only reads the file and
// decodes the piece into memory: what is shown, stored or decided stays the reopening's, in its step.
class FirstScreenPrefetch {
public:
    struct Request {
        QString path;
        BackgroundLoad::CaretPlace place;
    };
    // What to read; asked on the prefetch's thread. Nothing: there is nothing to read.
    using Asking = std::function<std::optional<Request>()>;

    explicit FirstScreenPrefetch(Asking asking, BackgroundLoad::PieceReader reader = readFirstScreenPiece);
    ~FirstScreenPrefetch();
    FirstScreenPrefetch(const FirstScreenPrefetch&) = delete;
    FirstScreenPrefetch& operator=(const FirstScreenPrefetch&) = delete;

    // Whether the reading has ended: take does not wait then.
    bool ready() const { return ready_; }
    // The piece, handed over once, when it was read for this path and caret place and the file is still
    // the one it was read from (the same file, size and time of change); else nothing. Waits for the
    // reading to end. Any thread.
    std::optional<BackgroundLoad::Piece> take(const QString& path, const BackgroundLoad::CaretPlace& place);

    // What tells a file from a changed one.
    struct FileState {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const FileState&) const = default;
    };
    static std::optional<FileState> fileState(const QString& path);

private:
    void run();

    Asking asking_;
    BackgroundLoad::PieceReader reader_;
    std::optional<Request> request_;
    std::optional<BackgroundLoad::Piece> piece_;
    std::optional<FileState> state_;
    std::atomic<bool> ready_{false};
    std::mutex taking_;
    std::thread thread_;
};
