#include "mainwindow/window_program.h"

#include "mainwindow/command_line_files.h"
#include "mainwindow/form1.h"
#include "mainwindow/program_folders.h"
#include "mainwindow/settings_store.h"
#include "mainwindow/single_instance.h"
#include "mainwindow/start_in_advance.h"
#include "mainwindow/stored_first_screen.h"
#include "platform/termination_signals.h"
#include "reading/agent/engine_host_in_advance.h"
#include "reading/agent/engine_process.h"

#include <QApplication>
#include <QDir>

#include <optional>

int runWindowProgram(QApplication& app) {
    const SessionBusInAdvance sessionBus;
    // Read while the window is made, ready for the reopening's first screen.
    std::shared_ptr<FirstScreenPrefetch> prefetch = prefetchStoredFirstScreen();
    // Taken before startup moves to the program folder.
    const CommandLineFiles line = parseCommandLineFiles(app.arguments().mid(1), QDir::currentPath());
    // The start's reads share one open settings file, up to the window's first show.
    std::optional<SettingsReadSession> startReads(std::in_place);
    // runCommandLineUsage has refused the options the program does not know.
    SingleInstance instance;
    if (instance.handOver(line.files))
        return 0;

    const ProgramFolders folders =
        locateProgramFolders(QCoreApplication::applicationDirPath(), userProgramFolder());
    Form1Platform platform;
    platform.programFolder = folders.programFolder;
    platform.dataFolder = folders.dataFolder;
    platform.agentOptions.engineHostPath = folders.engineHost;
    // Started while the window is built, for the startup to take.
    platform.agentOptions.hostInAdvance =
        std::make_shared<EngineHostInAdvance>(folders.engineHost, EngineProcess::kDefaultSocketBuffer);
    platform.firstScreenPrefetch = std::move(prefetch);
    loadApplicationFontInAdvance();
    Form1 form(platform);
    // Files handed over meanwhile wait until the window is up.
    QObject::connect(&instance, &SingleInstance::filesHanded, &form, &Form1::takeHandedFiles);
    if (!form.Load())
        return 1;
    closeOnTermination(form);
    form.show();
    startReads.reset();
    form.openFiles(line.files);
    return app.exec();
}
