#include "document/background_load.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>

#include <new>

namespace {
// Share of the progress that reading and decoding take; building the document takes the rest.
constexpr int readingPermille = 150;
} // namespace

BackgroundLoad::BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                               QObject* parent)
    : QObject(parent)
    , path_(path)
    , reader_(std::move(reader))
    , format_(format) {
    thread_ = QThread::create([this] { run(); });
    thread_->start();
}

BackgroundLoad::~BackgroundLoad() {
    progress_.cancelled = true;
    thread_->wait();
    delete thread_;
}

int BackgroundLoad::permille() const {
    return readPermille_.load(std::memory_order_relaxed) +
           (1000 - readingPermille) * progress_.permille.load(std::memory_order_relaxed) / 1000;
}

BackgroundLoad::Result BackgroundLoad::takeResult() {
    thread_->wait();
    return std::move(result_);
}

void BackgroundLoad::run() {
    QThread* const owner = thread();
    try {
        FileText file = reader_(path_);
        readPermille_ = readingPermille;
        result_.utf8 = file.utf8;
        result_.tag = file.tag;
        result_.document = BuildViewDocument(file.text, format_, &progress_);
        if (result_.document)
            result_.document->moveToThread(owner);
    } catch (const RuntimeError& error) {
        result_.document.reset();
        result_.error = error;
    } catch (const std::bad_alloc&) {
        result_.document.reset();
        result_.error = RuntimeError(7, QStringLiteral("Недостаточно памяти для файла %1").arg(path_));
    }
    if (!progress_.cancelled)
        QMetaObject::invokeMethod(this, &BackgroundLoad::Done, Qt::QueuedConnection);
}
