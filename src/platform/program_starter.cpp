#include "platform/program_starter.h"

#include "core/runtime_error.h"

#include <QProcess>
#include <QTimer>

namespace {

// Openers still running. A QProcess destroyed while its program runs kills it, and a viewer must stay
// open after the program exits, so the running ones are never destroyed; the list itself is never
// destroyed either, so that they stay reachable to the end.
QList<QProcess*>& running() {
    static auto* running = new QList<QProcess*>;
    return *running;
}

QString failureReason(const QString& opener, const QString& filePath, int exitCode) {
    switch (exitCode) {
    case 2:
        return QStringLiteral("Программа просмотра %1 не нашла файл %2").arg(opener, filePath);
    case 3:
        return QStringLiteral("Не найдено программы, которая может показать файл %1. Откройте его в "
                              "браузере или установите программу просмотра.")
            .arg(filePath);
    default:
        return QStringLiteral("Программа просмотра %1 не смогла показать файл %2 (код %3)")
            .arg(opener, filePath)
            .arg(exitCode);
    }
}

} // namespace

void SystemProgramStarter::openDocument(const QString& filePath, QObject* context, Failure failed) {
    // An argument list, not a command line: a path with spaces or shell characters arrives whole. No pipe
    // ties the opener or the viewer it starts to this process.
    auto* process = new QProcess;
    process->setProgram(opener_);
    process->setArguments({filePath});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        throw RuntimeError(
            RuntimeError::FileNotFound,
            QStringLiteral("Не удалось запустить программу просмотра %1 для %2").arg(opener_, filePath));
    }
    running().append(process);
    const QPointer<QObject> guard(context);
    const bool reportFailure = context && failed;
    const QString opener = opener_;
    QObject::connect(
        process, &QProcess::finished, process,
        [process, guard, reportFailure, failed, opener, filePath](int exitCode, QProcess::ExitStatus status) {
            running().removeOne(process);
            process->deleteLater();
            if (!reportFailure || !guard || (status == QProcess::NormalExit && exitCode == 0))
                return;
            const QString reason = status == QProcess::NormalExit ? failureReason(opener, filePath, exitCode)
                                                                  : failureReason(opener, filePath, -1);
            // Told after the finished signal has returned, so a message box's event loop
            // never runs inside it.
            QTimer::singleShot(0, guard, [failed, reason] { failed(reason); });
        });
}

int SystemProgramStarter::runningOpeners() {
    return int(running().size());
}

void RecordingProgramStarter::openDocument(const QString& filePath, QObject* context, Failure failed) {
    opened << filePath;
    context_ = context;
    failed_ = std::move(failed);
    if (failNumber != 0)
        throw RuntimeError(failNumber, failDescription);
}

void RecordingProgramStarter::failLater(const QString& reason) {
    if (context_ && failed_)
        failed_(reason);
}
