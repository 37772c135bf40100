#include "mainwindow/export_program.h"

#include "export/command_line_run.h"
#include "mainwindow/program_folders.h"
#include "mainwindow/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int runExportProgram(QCoreApplication& app) {
    const ProgramFolders folders =
        locateProgramFolders(QCoreApplication::applicationDirPath(), userProgramFolder());
    ExportProgramFiles files;
    // An installed program's user has a dictionary of their own once the window has started; before
    // that, the installed one is what the window would begin with.
    files.dictionary = QDir(folders.programFolder).filePath(QStringLiteral("glukdig.txt"));
    if (!QFileInfo::exists(files.dictionary))
        files.dictionary = QDir(folders.dataFolder).filePath(QStringLiteral("glukdig.txt"));
    files.characterFile = QDir(folders.dataFolder).filePath(QStringLiteral("invisible.acs"));
    files.engineHost = folders.engineHost;
    return runCommandLine(app.arguments(), files,
                          [](const QString& key) { return GetSetting("Vocalibrum", "Options", key); });
}
