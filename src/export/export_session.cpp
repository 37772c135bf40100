/*
 * Runs an Exporter on its own thread and passes its signals on as the session's own.
 */
#include "export/export_session.h"

#include "export/exporter.h"

#include <QThread>

ExportSession::ExportSession(ExportJob job, QObject* parent)
    : QObject(parent)
    , thread_(new QThread)
    , exporter_(new Exporter(std::move(job))) {
    qRegisterMetaType<ExportProgress>();
    qRegisterMetaType<ExportSummary>();
    thread_->setObjectName(QStringLiteral("export"));
    // The exporter was created without a parent, because Qt refuses to move an object that has
    // one.
    exporter_->moveToThread(thread_);
    connect(thread_, &QThread::started, exporter_, &Exporter::start);
    connect(exporter_, &Exporter::progress, this, &ExportSession::progress);
    // With this as context the lambda runs on the session's thread, so running_ is not written
    // from the export's.
    connect(exporter_, &Exporter::finished, this, [this](const ExportSummary& summary) {
        running_ = false;
        emit finished(summary);
    });
}

ExportSession::~ExportSession() {
    // Blocks until the thread has ended; deleting a running QThread would abort the program.
    // cancel() is called directly from this thread, so it must tolerate that while the exporter
    // works.
    if (thread_->isRunning()) {
        exporter_->cancel();
        thread_->wait();
    }
    // The exporter has let its hosts go on its own thread before that thread ended.
    delete exporter_;
    delete thread_;
}

void ExportSession::start() {
    running_ = true;
    thread_->start();
}

void ExportSession::cancel() {
    if (thread_->isRunning())
        exporter_->cancel();
}
