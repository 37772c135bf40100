/*
 * Queues each list taken and passes it to open_ from the event loop, retrying every quarter of a
 * second while ready_ says no.
 */
#include "mainwindow/handed_files.h"

HandedFiles::HandedFiles(std::function<bool()> ready, std::function<void(const QStringList&)> open,
                         QObject* parent)
    : QObject(parent)
    , ready_(std::move(ready))
    , open_(std::move(open)) {
    retry_.setInterval(250);
    connect(&retry_, &QTimer::timeout, this, &HandedFiles::handOn);
}

void HandedFiles::take(const QStringList& files) {
    waiting_.append(files);
    // From the event loop, never inside the handler that received them.
    QTimer::singleShot(0, this, &HandedFiles::handOn);
}

void HandedFiles::handOn() {
    while (!waiting_.isEmpty()) {
        if (!ready_()) {
            retry_.start();
            return;
        }
        // Off the queue before open_ runs, so a nested handOn cannot open it twice.
        open_(waiting_.takeFirst());
    }
    retry_.stop();
}
