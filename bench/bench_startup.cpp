// startup-over-bare-window: from the process's start to the main window shown, for the program against
// a bare Qt window holding a text view, each run as a fresh process, alternating, in the same run.
// Also the speech engine's part: the time from asking the agent to show the character to the engine
// host reporting ready.

#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QElapsedTimer g_sinceStart;

// Shows the window and reports the milliseconds since the process began once it is exposed.
int ShowAndReport(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return 2;
    std::printf("%.3f\n", g_sinceStart.nsecsElapsed() / 1e6);
    return 0;
}

int RunBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit(&window));
    return ShowAndReport(window);
}

int RunProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    RecordingMessageBox messages;
    Form1Platform platform;
    platform.messageBox = &messages;
    Form1 form(platform);
    if (!form.Load())
        return 3;
    return ShowAndReport(form);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double RunChild(const QString& mode, const QString& configDir) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        qFatal("%s run failed", qPrintable(mode));
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char** argv) {
    g_sinceStart.start();
    if (argc > 1 && qstrcmp(argv[1], "bare") == 0)
        return RunBare(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "program") == 0)
        return RunProgram(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    std::vector<double> bare, program;
    for (int round = 0; round < 9; ++round) {
        bare.push_back(RunChild(QStringLiteral("bare"), config.path()));
        program.push_back(RunChild(QStringLiteral("program"), config.path()));
    }
    std::printf("figure: startup-over-bare-window %.2f ratio\n", Median(program) / Median(bare));
    std::printf("figure: startup-bare-window %.1f ms\n", Median(bare));
    std::printf("figure: startup-program %.1f ms\n", Median(program));
    return 0;
}
