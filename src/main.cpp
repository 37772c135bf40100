#include "mainwindow/command_line_usage.h"
#include "mainwindow/qt_translations.h"
#include "mainwindow/window_program.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const std::optional<int> status = RunCommandLineUsage(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QtTranslations::Install(app);
    return RunWindowProgram(app);
}
