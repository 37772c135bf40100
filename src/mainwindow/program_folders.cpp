/*
 * Works out which folder holds the user's files and which the shipped ones, then prepares and
 * enters the user's. locateProgramFolders only chooses paths, by looking for the character file,
 * and creates nothing. seedProgramFolder makes the folder and its dictionary, and
 * makeProgramFolderCurrent changes the working directory. For a new user seeding has to come
 * first, because a folder that does not exist cannot be entered.
 */
#include "mainwindow/program_folders.h"

#include "core/runtime_error.h"
#include "core/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

// The install layout relative to the installed executable's folder, from the build's GNUInstallDirs.
#ifndef VOCALIBRUM_DATA_FROM_BIN
#define VOCALIBRUM_DATA_FROM_BIN "../share/vocalibrum"
#endif
#ifndef VOCALIBRUM_HOST_FROM_BIN
#define VOCALIBRUM_HOST_FROM_BIN "../libexec/vocalibrum"
#endif

namespace {

const QString CharacterFile = QStringLiteral("invisible.acs");
const QString Dictionary = QStringLiteral("glukdig.txt");
const QString EngineHost = QStringLiteral("vocalibrum-speech");

bool holds(const QString& folder, const QString& name) {
    return QFileInfo(QDir(folder).filePath(name)).isFile();
}

} // namespace

InstalledLayout installedLayoutFromBin() {
    return {QStringLiteral(VOCALIBRUM_DATA_FROM_BIN), QStringLiteral(VOCALIBRUM_HOST_FROM_BIN)};
}

ProgramFolders locateProgramFolders(const QString& executableFolder, const QString& userFolder) {
    const QDir executable(executableFolder);
    const InstalledLayout layout = installedLayoutFromBin();
    // From /usr/bin the default "../share/vocalibrum" becomes /usr/share/vocalibrum. cleanPath
    // works on the text alone and resolves no symbolic links.
    const QString data = QDir::cleanPath(executable.filePath(layout.dataFromBin));
    // The executable's own folder wins even where an installed layout exists as well, so a build
    // tree keeps to its own files. The second test sends the case where neither folder has the
    // file the same way.
    if (holds(executableFolder, CharacterFile) || !holds(data, CharacterFile))
        return {executableFolder, executableFolder, executable.filePath(EngineHost), false};
    const QString host = QDir::cleanPath(executable.filePath(layout.hostFromBin));
    return {userFolder, data, QDir(host).filePath(EngineHost), true};
}

QString userProgramFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Vocalibrum"));
}

void seedProgramFolder(const QString& programFolder, const QString& dataFolder) {
    // Compared as QDir, not as strings, so that a trailing slash does not make one folder look
    // like two.
    if (QDir(programFolder) == QDir(dataFolder))
        return;
    // Always throws, so the code after a call to it may count on the step having succeeded.
    const auto fail = [&](const QString& what, const QString& why) {
        throw RuntimeError(RuntimeError::PathFileAccess,
                           QStringLiteral("Не удалось подготовить папку программы %1: %2%3")
                               .arg(QDir::toNativeSeparators(programFolder), what,
                                    why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')'));
    };
    // Only a folder made here gets mode 0700; one that exists keeps the permissions it has.
    if (!QFileInfo(programFolder).isDir()) {
        if (!QDir().mkpath(programFolder))
            fail(QStringLiteral("папка не создаётся"), QString());
        // The folder holds pasted texts.
        ::chmod(QFile::encodeName(programFolder).constData(), 0700);
    }
    const QString dictionary = QDir(programFolder).filePath(Dictionary);
    // Whatever is there stays, even an empty file: it may hold the user's own edits.
    if (QFileInfo::exists(dictionary))
        return;
    QFile source(QDir(dataFolder).filePath(Dictionary));
    if (!source.open(QIODevice::ReadOnly))
        fail(QStringLiteral("не читается словарь ") + QDir::toNativeSeparators(source.fileName()),
             source.errorString());
    const QByteArray bytes = source.readAll();
    // readAll returns what it got before an error. Without this check a cut-off dictionary would
    // be written, and the existence test above would then keep it on every later start.
    if (source.error() != QFileDevice::NoError)
        fail(QStringLiteral("не читается словарь ") + QDir::toNativeSeparators(source.fileName()),
             source.errorString());
    writeFileSafely(dictionary, bytes);
}

void makeProgramFolderCurrent(const QString& programFolder) {
    if (!QDir::setCurrent(programFolder))
        throw RuntimeError(RuntimeError::PathFileAccess,
                           QStringLiteral("Не удалось перейти в папку программы %1").arg(programFolder));
}
