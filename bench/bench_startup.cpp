// startup-over-bare-window: from the process's start to the main window shown, for the program against
// a bare Qt window holding a text view, each run as a fresh process, alternating, in the same run.
// Detail figures of the program's runs: when Form1 was constructed and loaded, when the greeting's first
// samples reached the audio output, and the longest the event loop was held between the window's
// exposure and those samples (the engine host starts at Load and initialises in its own process; the
// audio device is opened in the window's process when the host reports ready).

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
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QElapsedTimer g_sinceStart;

double MsSinceStart() {
    return g_sinceStart.nsecsElapsed() / 1e6;
}

// Shows the window; false when it was not exposed.
bool ShowExposed(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window, 10000);
}

int RunBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit(&window));
    if (!ShowExposed(window))
        return 2;
    std::printf("%.3f\n", MsSinceStart());
    return 0;
}

// Prints: exposed, constructed, loaded, greeting's first sample (-1 when none came), longest stall.
int RunProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    RecordingMessageBox messages;
    Form1Platform platform;
    platform.messageBox = &messages;
    double firstSample = -1;
    platform.agentOptions.sampleTap = [&firstSample](const qint16*, qint64) {
        if (firstSample < 0)
            firstSample = MsSinceStart();
    };
    Form1 form(platform);
    const double constructed = MsSinceStart();
    if (!form.Load())
        return 3;
    const double loaded = MsSinceStart();
    if (!ShowExposed(form))
        return 2;
    const double exposed = MsSinceStart();

    // A timer that fires at every turn of the event loop sees how long anything held it.
    double lastTurn = exposed, longestStall = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double now = MsSinceStart();
        longestStall = qMax(longestStall, now - lastTurn);
        lastTurn = now;
    });
    turns.start(0);
    QElapsedTimer waited;
    waited.start();
    while (firstSample < 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%.3f %.3f %.3f %.3f %.3f\n", exposed, constructed, loaded, firstSample, longestStall);
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QList<double> RunChild(const QString& mode, const QString& configDir) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        qFatal("%s run failed", qPrintable(mode));
    QList<double> values;
    for (const QByteArray& field : child.readAllStandardOutput().simplified().split(' '))
        values << field.toDouble();
    return values;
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
    std::vector<double> bare, program, constructed, loaded, firstSample, stall;
    for (int round = 0; round < 9; ++round) {
        bare.push_back(RunChild(QStringLiteral("bare"), config.path()).value(0));
        const QList<double> run = RunChild(QStringLiteral("program"), config.path());
        program.push_back(run.value(0));
        constructed.push_back(run.value(1));
        loaded.push_back(run.value(2));
        firstSample.push_back(run.value(3, -1));
        stall.push_back(run.value(4));
    }
    std::printf("figure: startup-over-bare-window %.2f ratio\n", Median(program) / Median(bare));
    std::printf("figure: startup-bare-window %.1f ms\n", Median(bare));
    std::printf("figure: startup-program %.1f ms\n", Median(program));
    std::printf("figure: startup-program-constructed %.1f ms\n", Median(constructed));
    std::printf("figure: startup-program-loaded %.1f ms\n", Median(loaded));
    std::printf("figure: startup-greeting-first-sample %.1f ms\n", Median(firstSample));
    std::printf("figure: startup-longest-stall-after-show %.1f ms\n", Median(stall));
    return 0;
}
