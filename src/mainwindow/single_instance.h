#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

// One window per settings file: a later start hands its files to the window that runs, which opens them,
// and ends. Two windows would each write the settings when they close, the last one overwriting the
// other's file, place, list of places and geometry, and both would write the same Clipboard.txt, the
// second close destroying the text pasted into the first.
//
// The window listens on a local socket of the user's own (in the runtime folder, named after the
// settings file, so a separate configuration is a separate program). A start that finds no window
// there becomes the one that listens.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& socketPath = userSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket for the current user's settings file.
    static QString userSocketPath();

    // Hands files (absolute paths; none brings the window to the front) to the running window. True
    // when it took them: this start is to end. False when there is no window (this process now
    // listens for the later starts) or it did not answer within answerTimeoutMs (this one runs alone).
    bool handOver(const QStringList& files, int answerTimeoutMs = 30000);
    bool listening() const { return listening_ >= 0; }

signals:
    // A later start's files; none when it named none.
    void filesHanded(const QStringList& files);

private:
    void takeConnections();

    QString socketPath_;
    int listening_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};
