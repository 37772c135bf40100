#pragma once

#include "export/export_job.h"
#include "export/export_progress.h"

#include <QObject>

class Exporter;
class QThread;

// One export run on a thread of its own, for the window and the command line alike. The signals
// arrive on the thread that made the session. Destroying a session that still runs cancels it and
// waits until its hosts have ended and its files are gone.
class ExportSession : public QObject {
    Q_OBJECT
public:
    explicit ExportSession(ExportJob job, QObject* parent = nullptr);
    ~ExportSession() override;

    // The exporter, before start(), for a connection of one's own (it runs on the export's thread).
    Exporter& exporter() { return *exporter_; }
    void start();
    void cancel();
    bool running() const { return running_; }

signals:
    void progress(const ExportProgress& progress);
    void finished(const ExportSummary& summary);

private:
    QThread* thread_;
    Exporter* exporter_;
    bool running_ = false;
};
