// The program's start as a user meets it, on the X display that bench/run starts (DISPLAY), each start a
// fresh process exec'd from here and timed from the exec to its window being mapped on the display:
// - startup-over-bare-window: the program with nothing stored, against a bare Qt window holding a text
//   view (this executable in its "bare" mode), budget 1.25;
// - startup-with-{1,10,100}mb-book-over-empty: the program whose stored last file is a book of that
//   size, with the caret stored in its middle, against the program with nothing stored, budget 1.3;
// - first-screen-with-100mb-book-over-empty: from the exec to the first screen of the 100 MB book's text
//   drawn in the mapped window (its text view's part of the window read back from the display until
//   lines of text are seen in it), against the empty start's exec to its window mapped, budget 1.3;
// - greeting-heard-with-100mb-book-over-empty: from the exec to the greeting's first audible sample on
//   the sound server's "test" sink (recorded from its monitor), the same two programs, budget 1.3.
// Starts are taken in turns, and each ratio is the median of the rounds' own ratios (a start against its
// baseline of the same round), so that a slow spell of the machine falls on both sides of a ratio: the
// ratio of the medians moved by 0.2 from run to run where this moves by 0.05.

#include "document/cp1251.h"
#include "support/monitor_recording.h"
#include "support/process_clock.h"
#include "support/russian_text.h"
#include "support/window_map_watch.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Starts are a few tens of milliseconds, and a shared machine shifts single ones by as much: the window
// figures take the median of more rounds than the greeting's, which are each a sound heard.
constexpr int WindowRounds = 25;
constexpr int SoundRounds = 9;

int runBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit(&window));
    window.show();
    return app.exec();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of the rounds' ratios of values to baseline, taken round by round.
double pairedRatio(const std::vector<double>& values, const std::vector<double>& baseline) {
    std::vector<double> ratios;
    for (size_t round = 0; round < values.size() && round < baseline.size(); ++round)
        ratios.push_back(values[round] / baseline[round]);
    return median(ratios);
}

// A configuration folder whose settings name the book (none: nothing stored).
QString configuration(const QTemporaryDir& folder, const QString& name, const QString& book, qint64 caret) {
    const QString path = folder.filePath(name);
    QDir().mkpath(path + QStringLiteral("/Vocalibrum"));
    QByteArray ini = "[Options]\n";
    if (!book.isEmpty())
        ini += "Full=" + book.toUtf8() + "\nZkl=" + QByteArray::number(caret) + "\n";
    writeBytes(path + QStringLiteral("/Vocalibrum/Vocalibrum.ini"), ini);
    return path;
}

struct Start {
    QString program;
    QStringList arguments;
    QString configuration;
};

// Milliseconds from exec to the window mapped, and with text to the first lines of it drawn there
// (*text, when given); negative on failure.
double timeToWindow(WindowMapWatch& watch, const Start& start, double* text = nullptr) {
    watch.drain();
    StartedProgram program(start.program, start.arguments,
                           {QStringLiteral("XDG_CONFIG_HOME=") + start.configuration});
    if (!program.started())
        return -1;
    const double mapped = watch.waitForMap(60000);
    if (mapped < 0)
        return -1;
    if (text) {
        const double drawn = watch.waitForInk(60000);
        if (drawn < 0)
            return -1;
        *text = drawn - program.startedAtMs();
    }
    return mapped - program.startedAtMs();
}

// Milliseconds from exec to the first audible sample; negative on failure.
double timeToSound(MonitorRecording& monitor, const Start& start) {
    if (!monitor.waitForQuiet(500, 20000))
        return -1;
    StartedProgram program(start.program, start.arguments,
                           {QStringLiteral("XDG_CONFIG_HOME=") + start.configuration});
    if (!program.started())
        return -1;
    const double heard = monitor.waitForSound(60000);
    return heard < 0 ? -1 : heard - program.startedAtMs();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "bare") == 0)
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    WindowMapWatch watch;
    if (!watch.connected()) {
        std::fprintf(stderr, "bench_startup: no X display (DISPLAY=%s)\n", qgetenv("DISPLAY").constData());
        return 1;
    }
    QTemporaryDir folder;
    // Another build of the program may be measured with this benchmark, to compare two builds in turns.
    const QString program = qEnvironmentVariableIsSet("VOCALIBRUM_BENCH_PROGRAM")
                                ? qEnvironmentVariable("VOCALIBRUM_BENCH_PROGRAM")
                                : QStringLiteral(VOCALIBRUM_PROGRAM);
    std::map<QString, Start> starts;
    starts["bare"] = {QCoreApplication::applicationFilePath(),
                      {QStringLiteral("bare")},
                      configuration(folder, QStringLiteral("bare"), {}, 0)};
    starts["empty"] = {program, {}, configuration(folder, QStringLiteral("empty"), {}, 0)};
    for (const int megabytes : {1, 10, 100}) {
        const qint64 size = qint64(megabytes) * 1024 * 1024;
        const QString book = folder.filePath(QStringLiteral("book-%1.txt").arg(megabytes));
        if (!writeBytes(book, cp1251Encode(russianText(size))))
            return 1;
        const QString name = QStringLiteral("%1mb").arg(megabytes);
        starts[name] = {program, {}, configuration(folder, name, book, size / 2)};
    }

    std::map<QString, std::vector<double>> window;
    std::vector<double> firstScreen;
    for (int round = 0; round < WindowRounds; ++round) {
        for (const auto& [name, start] : starts) {
            double text = 0;
            const bool withText = name == QStringLiteral("100mb");
            const double ms = timeToWindow(watch, start, withText ? &text : nullptr);
            if (ms < 0) {
                std::fprintf(stderr, "bench_startup: no window%s from the %s start\n",
                             withText ? " with text" : "", qPrintable(name));
                return 1;
            }
            window[name].push_back(ms);
            if (withText)
                firstScreen.push_back(text);
        }
    }
    MonitorRecording monitor;
    if (!monitor.start()) {
        std::fprintf(stderr, "bench_startup: nothing recorded from test.monitor\n");
        return 1;
    }
    std::map<QString, std::vector<double>> sound;
    for (int round = 0; round < SoundRounds; ++round) {
        for (const QString& name : {QStringLiteral("empty"), QStringLiteral("100mb")}) {
            const double ms = timeToSound(monitor, starts[name]);
            if (ms < 0) {
                std::fprintf(stderr, "bench_startup: no greeting heard from the %s start\n",
                             qPrintable(name));
                return 1;
            }
            sound[name].push_back(ms);
        }
    }
    const double bare = median(window["bare"]);
    const double empty = median(window["empty"]);
    std::printf("figure: startup-over-bare-window %.2f ratio\n",
                pairedRatio(window["empty"], window["bare"]));
    for (const int megabytes : {1, 10, 100})
        std::printf("figure: startup-with-%dmb-book-over-empty %.2f ratio\n", megabytes,
                    pairedRatio(window[QStringLiteral("%1mb").arg(megabytes)], window["empty"]));
    std::printf("figure: first-screen-with-100mb-book-over-empty %.2f ratio\n",
                pairedRatio(firstScreen, window["empty"]));
    std::printf("figure: greeting-heard-with-100mb-book-over-empty %.2f ratio\n",
                pairedRatio(sound["100mb"], sound["empty"]));
    std::printf("figure: startup-bare-window %.1f ms\n", bare);
    std::printf("figure: startup-empty %.1f ms\n", empty);
    std::printf("figure: startup-with-100mb-book %.1f ms\n", median(window["100mb"]));
    std::printf("figure: first-screen-with-100mb-book %.1f ms\n", median(firstScreen));
    std::printf("figure: greeting-heard-empty %.1f ms\n", median(sound["empty"]));
    return 0;
}
