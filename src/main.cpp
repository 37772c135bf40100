#include "export/command_line.h"
#include "export/command_line_run.h"
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    if (CommandLineUsage::IsCommandLineRun(argc, argv)) {
        // No display, no sound device.
        QCoreApplication app(argc, argv);
        return RunCommandLine(app.arguments(),
                              [](const QString& key) { return GetSetting("Vocalibrum", "Options", key); });
    }
    QApplication app(argc, argv);
    Form1 form;
    if (!form.Load())
        return 1;
    CloseOnTermination(form);
    form.show();
    return app.exec();
}
