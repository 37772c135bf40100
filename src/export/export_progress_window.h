#pragma once

#include "export/export_progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of an export, beside the main window (which stays usable): done and total,
// elapsed and remaining time, speed as a multiple of real time, and Cancel. When the export ends it
// shows the summary, and its button closes it.
class ExportProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExportProgressWindow(const QString& target, QWidget* parent = nullptr);

    void showProgress(const ExportProgress& progress);
    void finished(const ExportSummary& summary);
    // A line about what follows the export (the power-off that waits for it).
    void showNotice(const QString& text);
    bool ended() const { return ended_; }

    QProgressBar* bar;
    QLabel* file;
    QLabel* done;
    QLabel* times;
    QLabel* speed;
    QLabel* audio;
    QLabel* summary;
    QLabel* notice;
    QPushButton* button;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool ended_ = false;
};
