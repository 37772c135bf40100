// Opening a Russian text through the open command of a started main window (the dialog's choice
// scripted), from the command until the whole text is in the view, against a bare QPlainTextEdit given
// the same decoded text: time for 1, 10 and 100 MB books (10 MB in CP866 too), and peak memory growth.
// Each load runs in a child process of its own (this program with "--child"), so that one load's
// memory does not hide the next one's peak. Also the longest the window's event loop is held while a
// 10 and a 100 MB book are opened, and while the stored book comes in after the window has been shown
// at startup (budget 50 ms each: the text is read off the window's thread and goes into the view in
// slices).

#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "support/russian_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 MB = 1024 * 1024;

// kB from a line of /proc/self/status.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// From here on VmHWM is the peak since this call.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Measure {
    double milliseconds = 0;
    qint64 peakGrowthKb = 0;
    double longestStallMs = 0;
};

// Runs load, then the event loop until done() holds; the longest turn of the loop meanwhile is the stall.
template <class Load, class Done> Measure measure(Load load, Done done) {
    QApplication::processEvents();
    const qint64 before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    load();
    double lastTurn = double(timer.nsecsElapsed()) / 1e6;
    double longest = lastTurn;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double now = double(timer.nsecsElapsed()) / 1e6;
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    turns.start(0);
    while (!done() && timer.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    turns.stop();
    QApplication::processEvents();
    Measure result;
    result.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    result.peakGrowthKb = statusKb("VmHWM") - before;
    result.longestStallMs = longest;
    return result;
}

int runBare(const QString& path, bool dos) {
    QPlainTextEdit view;
    const Measure result = measure(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = file.readAll();
            view.setPlainText(dos ? cp866Decode(bytes) : cp1251Decode(bytes));
        },
        [] { return true; });
    std::printf("result %.3f %lld %.3f\n", result.milliseconds, result.peakGrowthKb, result.longestStallMs);
    return view.blockCount() > 1 ? 0 : 1;
}

int runOpen(const QString& path, bool dos, bool atStartup) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (atStartup) {
        // The book stored as the last one, the caret in its middle.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vocalibrum"),
                           QStringLiteral("Vocalibrum"));
        settings.setValue(QStringLiteral("Options/Full"), path);
        settings.setValue(QStringLiteral("Options/Zkl"), QString::number(QFileInfo(path).size() / 2));
    }
    ScriptedDialogBackend dialogs;
    RecordingKeyboardLayout keyboard;
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    Form1Platform platform;
    platform.dialogBackend = &dialogs;
    platform.keyboard = &keyboard;
    platform.messageBox = &messages;
    platform.powerOff = &powerOff;
    platform.agentOptions.output = AgentOptions::Output::Null;
    Form1 form(platform);
    const auto loaded = [&] {
        return !form.files().loading();
    };
    Measure result;
    if (atStartup) {
        // As the program starts: the Load event, then the window shown.
        result = measure(
            [&] {
                if (form.Load())
                    form.show();
            },
            loaded);
    } else {
        if (!form.Load())
            return 1;
        dialogs.files.push_back(path);
        result = measure([&] { form.CB1_CLICKED(0); }, loaded);
    }
    const QString expected = dos ? QStringLiteral("DOS") : QStringLiteral("WIN");
    std::printf("result %.3f %lld %.3f\n", result.milliseconds, result.peakGrowthKb, result.longestStallMs);
    return form.files().CodePageTag == expected && messages.shown.empty() && form.RTB1->textLength() > 0 ? 0
                                                                                                         : 1;
}

bool runChild(const QString& variant, const QString& path, bool dos, Measure* result) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--child"), variant, path, dos ? QStringLiteral("dos") : QStringLiteral("win")});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields[0] == "result") {
            result->milliseconds = fields[1].toDouble();
            result->peakGrowthKb = fields[2].toLongLong();
            result->longestStallMs = fields[3].toDouble();
            return true;
        }
    }
    return false;
}

template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Ratios {
    double time = 0;
    double memory = 0;
};

// Bare and open loads taken in turns, so that a slow spell of the machine falls on both.
bool compare(const QString& path, bool dos, int rounds, Ratios* ratios) {
    std::vector<double> bareTimes, openTimes;
    std::vector<qint64> bareMemory, openMemory;
    for (int round = 0; round < rounds; ++round) {
        Measure bare, open;
        if (!runChild(QStringLiteral("bare"), path, dos, &bare) ||
            !runChild(QStringLiteral("open"), path, dos, &open))
            return false;
        bareTimes.push_back(bare.milliseconds);
        openTimes.push_back(open.milliseconds);
        bareMemory.push_back(bare.peakGrowthKb);
        openMemory.push_back(open.peakGrowthKb);
    }
    std::printf("# %s: bare %.0f ms %lld kB, open %.0f ms %lld kB\n", qPrintable(QFileInfo(path).fileName()),
                median(bareTimes), median(bareMemory), median(openTimes), median(openMemory));
    ratios->time = median(openTimes) / median(bareTimes);
    ratios->memory = double(median(openMemory)) / double(median(bareMemory));
    return true;
}

// The longest stall of the given variant over a few rounds (the worst of them).
bool longestStall(const QString& variant, const QString& path, double* worst) {
    *worst = 0;
    for (int round = 0; round < 3; ++round) {
        Measure measured;
        if (!runChild(variant, path, false, &measured))
            return false;
        *worst = std::max(*worst, measured.longestStallMs);
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--child")) {
        const bool dos = arguments[4] == QLatin1String("dos");
        if (arguments[2] == QLatin1String("bare"))
            return runBare(arguments[3], dos);
        return runOpen(arguments[3], dos, arguments[2] == QLatin1String("startup"));
    }

    QTemporaryDir folder;
    const auto book = [&](const QString& name, qint64 size, bool dos) {
        const QString path = folder.filePath(name);
        const QString text = russianText(size);
        if (!writeFile(path, dos ? cp866Encode(text) : cp1251Encode(text)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    };
    const QString one = book(QStringLiteral("1mb-windows-1251.txt"), MB, false);
    const QString ten = book(QStringLiteral("10mb-windows-1251.txt"), 10 * MB, false);
    const QString tenDos = book(QStringLiteral("10mb-cp866.txt"), 10 * MB, true);
    const QString hundred = book(QStringLiteral("100mb-windows-1251.txt"), 100 * MB, false);
    Ratios oneRatios, tenRatios, tenDosRatios, hundredRatios;
    double openStall = 0, startupStall = 0, openStallTen = 0, startupStallTen = 0;
    if (!compare(one, false, 7, &oneRatios) || !compare(ten, false, 7, &tenRatios) ||
        !compare(tenDos, true, 7, &tenDosRatios) || !compare(hundred, false, 3, &hundredRatios) ||
        !longestStall(QStringLiteral("open"), ten, &openStallTen) ||
        !longestStall(QStringLiteral("startup"), ten, &startupStallTen) ||
        !longestStall(QStringLiteral("open"), hundred, &openStall) ||
        !longestStall(QStringLiteral("startup"), hundred, &startupStall))
        return 1;
    std::printf("figure: open-1mb-cp1251-over-bare %.2f ratio\n", oneRatios.time);
    std::printf("figure: open-10mb-cp1251-over-bare %.2f ratio\n", tenRatios.time);
    std::printf("figure: open-10mb-cp866-over-bare %.2f ratio\n", tenDosRatios.time);
    std::printf("figure: open-100mb-cp1251-over-bare %.2f ratio\n", hundredRatios.time);
    std::printf("figure: open-memory-over-bare %.2f ratio\n",
                std::max({tenRatios.memory, tenDosRatios.memory, hundredRatios.memory}));
    std::printf("figure: open-longest-stall-10mb %.1f ms\n", openStallTen);
    std::printf("figure: startup-longest-stall-10mb %.1f ms\n", startupStallTen);
    std::printf("figure: open-longest-stall-100mb %.1f ms\n", openStall);
    std::printf("figure: startup-longest-stall-100mb %.1f ms\n", startupStall);
    return 0;
}
