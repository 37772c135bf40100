#include "platform/program_starter.h"

#include "core/runtime_error.h"

#include <QProcess>

void SystemProgramStarter::OpenDocument(const QString& filePath) {
    // An argument list, not a command line: a path with spaces or shell characters arrives whole.
    QProcess process;
    process.setProgram(opener_);
    process.setArguments({filePath});
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw RuntimeError(
            RuntimeError::FileNotFound,
            QStringLiteral("Не удалось запустить программу просмотра %1 для %2").arg(opener_, filePath));
}

void RecordingProgramStarter::OpenDocument(const QString& filePath) {
    opened << filePath;
    if (failNumber != 0)
        throw RuntimeError(failNumber, failDescription);
}
