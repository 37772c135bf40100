#include "export/command_line.h"
#include "mainwindow/command_line_usage.h"
#include "mainwindow/export_program.h"
#include "mainwindow/qt_translations.h"
#include "mainwindow/window_program.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    if (const std::optional<int> status = RunCommandLineUsage(argc, argv))
        return *status;
    if (ExportCommandLine::Requested(argc, argv)) {
        // No display, no sound device.
        QCoreApplication app(argc, argv);
        return RunExportProgram(app);
    }
    QApplication app(argc, argv);
    QtTranslations::Install(app);
    return RunWindowProgram(app);
}
