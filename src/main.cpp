/*
 * Picks one of three ways to run: a usage request settled from the arguments alone, an export
 * without a window, or the window. Only one branch's application object is created, since Qt
 * allows one at a time.
 */
#include "controls/deferred_icon_style.h"
#include "export/command_line.h"
#include "mainwindow/command_line_usage.h"
#include "mainwindow/export_program.h"
#include "mainwindow/qt_translations.h"
#include "mainwindow/window_program.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    if (const std::optional<int> status = runCommandLineUsage(argc, argv))
        return *status;
    if (ExportCommandLine::requested(argc, argv)) {
        // No display, no sound device.
        QCoreApplication app(argc, argv);
        return runExportProgram(app);
    }
    QApplication app(argc, argv);
    QtTranslations::install(app);
    DeferredIconStyle::install();
    return runWindowProgram(app);
}
