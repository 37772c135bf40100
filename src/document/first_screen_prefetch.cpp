/*
 * Reads one piece of a file on a worker thread and hands it over at most once. The worker fills
 * request_, piece_ and state_ without a lock, so take reads them only after joining it; taking_
 * keeps two callers from joining at the same time.
 */
#include "document/first_screen_prefetch.h"

#include <QFile>

#include <sys/stat.h>

FirstScreenPrefetch::FirstScreenPrefetch(Asking asking, BackgroundLoad::PieceReader reader)
    : asking_(std::move(asking))
    , reader_(std::move(reader)) {
    try {
        // Started in the body, when the members that run uses are already constructed.
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        // No thread to be had: the reopening reads the piece itself.
        ready_ = true;
    }
}

FirstScreenPrefetch::~FirstScreenPrefetch() {
    // Destroying a thread that is still joinable would end the program through std::terminate.
    if (thread_.joinable())
        thread_.join();
}

std::optional<FirstScreenPrefetch::FileState> FirstScreenPrefetch::fileState(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileState{status.st_dev, status.st_ino, status.st_size, qint64(status.st_mtim.tv_sec),
                     qint64(status.st_mtim.tv_nsec)};
}

void FirstScreenPrefetch::run() {
    // Runs on a thread of its own: nothing may leave it.
    try {
        request_ = asking_();
        if (request_ && !request_->path.isEmpty()) {
            const std::optional<FileState> before = fileState(request_->path);
            std::optional<BackgroundLoad::Piece> piece;
            if (before)
                piece = reader_(request_->path, request_->place);
            // Changed while it was read: the piece may hold parts of both.
            if (piece && fileState(request_->path) == before) {
                piece_ = std::move(piece);
                state_ = before;
            }
        }
    } catch (...) {
        piece_.reset();
    }
    ready_ = true;
}

std::optional<BackgroundLoad::Piece> FirstScreenPrefetch::take(const QString& path,
                                                               const BackgroundLoad::CaretPlace& place) {
    const std::lock_guard lock(taking_);
    if (thread_.joinable())
        thread_.join();
    // Taken out before the checks: a call with another path or place uses the piece up too, and
    // later calls get nothing.
    std::optional<BackgroundLoad::Piece> piece = std::exchange(piece_, std::nullopt);
    if (!piece || !request_ || request_->path != path || request_->place != place)
        return std::nullopt;
    // Compared again, as the file may have changed between the reading and this call.
    if (!state_ || fileState(path) != state_)
        return std::nullopt;
    return piece;
}
