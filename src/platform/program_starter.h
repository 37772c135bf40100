#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Opens a file in the system's viewer for it: a separate process, started without a shell, not waited
// for, and left running when the program exits.
class ProgramStarter {
public:
    using Failure = std::function<void(const QString& reason)>;

    virtual ~ProgramStarter() = default;
    // Raises a RuntimeError when no opener can be started. An opener that starts may find later that no
    // program can show the file, or that the one it started failed: then `failed` is called with the
    // reason, on the user-interface thread, unless `context` has gone by then.
    virtual void openDocument(const QString& filePath, QObject* context = nullptr, Failure failed = {}) = 0;
};

// Starts the desktop's opener (xdg-open by default) with the path as its one argument. Its exit code
// tells whether the file could be shown (xdg-open: 0 shown, 2 no such file, 3 no program for it, 4 the
// program failed).
class SystemProgramStarter : public ProgramStarter {
public:
    explicit SystemProgramStarter(const QString& opener = QStringLiteral("xdg-open"))
        : opener_(opener) {}
    void openDocument(const QString& filePath, QObject* context = nullptr, Failure failed = {}) override;

    // Openers of this process not yet finished, from any starter.
    static int runningOpeners();

private:
    QString opener_;
};

// Test double: remembers every path; raises the failure it is given, if any; keeps the late failure
// reports so that a test can give one.
class RecordingProgramStarter : public ProgramStarter {
public:
    void openDocument(const QString& filePath, QObject* context = nullptr, Failure failed = {}) override;
    // Gives the last opening's late failure, as an opener that found no viewer would.
    void failLater(const QString& reason);

    QStringList opened;
    // When set, OpenDocument records the path and then raises RuntimeError(failNumber, failDescription).
    int failNumber = 0;
    QString failDescription;

private:
    QPointer<QObject> context_;
    Failure failed_;
};
