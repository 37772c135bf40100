// Saving speech to files, through the real command line (`vocalibrum --export`), in a run of its own:
// - export-speed-over-engine: seconds of speech written per second of wall time, WAV, at the default
//   number of jobs (one engine host per core, up to 16), against `espeak-ng -w` on the same text in the same
//   run, the fastest of three turns each. Details: export-speed and engine-speed (multiples of real time),
//   export-jobs, and export-speed-ogg-over-engine, where the one Vorbis encoder of the file sets the pace.
// - export-memory: peak memory (proportional set size of the program, its engine hosts and their
//   copies) exporting a 10 MB text, over its first two hours of speech; the rest of the book is more of
//   the same, and would take tens of gigabytes of disk. Detail: export-memory-100kb, a whole 100 KB text.

#include "export/exporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sndfile.h>

namespace {

// A text of unique sentences (a cache of repeated ones would flatter the export), about size characters.
QString book(qint64 size) {
    static const QStringList who = {"Старый мельник",     "Молодая учительница", "Высокий солдат",
                                    "Рыжий кот",          "Соседский мальчик",   "Усталый путник",
                                    "Деревенский кузнец", "Тихая девочка"};
    static const QStringList did = {"долго смотрел на",       "медленно обошёл",    "внимательно слушал",
                                    "весело рассказывал про", "неохотно вспоминал", "тихо позвал к себе"};
    static const QStringList what = {"старую мельницу",     "густой туман над рекой", "далёкий лес",
                                     "мокрую траву у дома", "шумную ярмарку",         "первый снег"};
    static const QStringList how = {"и думал о своём.", "пока не стемнело.", "хотя было уже поздно.",
                                    "как делал это каждый вечер.", "не говоря ни слова."};
    QString text;
    text.reserve(size + 200);
    for (qint64 n = 1; text.size() < size; ++n) {
        text += QStringLiteral("%1 %2 %3 в %4 раз %5 ")
                    .arg(who[n % who.size()], did[n / 3 % did.size()], what[n / 7 % what.size()])
                    .arg(n)
                    .arg(how[n / 11 % how.size()]);
        if (n % 9 == 0)
            text += QStringLiteral("\n");
    }
    return text;
}

QString write(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

double audioSeconds(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        qFatal("cannot read %s", qPrintable(path));
    sf_close(file);
    return double(info.frames) / info.samplerate;
}

QProcessEnvironment environment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    return env;
}

// Wall seconds of a program run to its end.
double timed(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return wall.nsecsElapsed() / 1e9;
}

QString programPath() {
    return QStringLiteral(VOCALIBRUM_PROGRAM_DIR "/vocalibrum");
}

void speed() {
    QTemporaryDir home;
    const QProcessEnvironment env = environment(home);
    const QString text = write(home.filePath(QStringLiteral("book.txt")), book(100 * 1000));
    const QString engineFile = home.filePath(QStringLiteral("engine.wav"));
    const QString wav = home.filePath(QStringLiteral("book.wav"));
    // The fastest of a few runs of each, taken in turns: on a shared machine a single run of either
    // can lose half its speed to others' work.
    constexpr int kRounds = 5;
    double engineWall = 0;
    double exportWall = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each run writes a new file, as an export mostly does: freeing a replaced file's blocks takes
        // both programs the same time, a larger share of the shorter run.
        QFile::remove(engineFile);
        QFile::remove(wav);
        const double engineRun =
            timed(QStringLiteral("espeak-ng"), {"-v", "ru", "-w", engineFile, "-f", text}, env);
        const double exportRun = timed(programPath(), {"--export", text, "-o", wav, "--force"}, env);
        engineWall = round == 0 ? engineRun : std::min(engineWall, engineRun);
        exportWall = round == 0 ? exportRun : std::min(exportWall, exportRun);
    }
    const double engine = audioSeconds(engineFile) / engineWall;
    const double exported = audioSeconds(wav) / exportWall;
    const QString ogg = home.filePath(QStringLiteral("book.ogg"));
    const double oggWall = timed(programPath(), {"--export", text, "-o", ogg}, env);
    const double oggSpeed = audioSeconds(ogg) / oggWall;

    std::printf("figure: export-speed-over-engine %.2f ratio\n", exported / engine);
    std::printf("figure: export-speed %.0f times-real-time\n", exported);
    std::printf("figure: engine-speed %.0f times-real-time\n", engine);
    std::printf("figure: export-jobs %d processes\n", Exporter::defaultJobs());
    std::printf("figure: export-speed-ogg-over-engine %.2f ratio\n", oggSpeed / engine);
    std::fflush(stdout);
}

qint64 pssKb(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The process and every process below it.
qint64 treePssKb(qint64 root) {
    QHash<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields.at(1).toLongLong());
    }
    qint64 total = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (qint64 up = it.key(); up > 1; up = parents.value(up, 0)) {
            if (up == root) {
                total += pssKb(it.key());
                break;
            }
        }
    }
    return total;
}

// Chunks in files of their own, and those listed as in a kept output (a line each).
int cachedChunks(const QString& cache) {
    int count = 0;
    QDirIterator files(cache, {QStringLiteral("*.pcm"), QStringLiteral("*.chunks")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile list(path);
        if (!path.endsWith(QStringLiteral(".chunks")))
            ++count;
        else if (list.open(QIODevice::ReadOnly))
            count += int(list.readAll().count('\n'));
    }
    return count;
}

// Peak memory of an export; interrupted once so many chunks are spoken (0: run to the end).
double peakMb(const QString& book, int stopAfterChunks) {
    QTemporaryDir home;
    const QString text = write(home.filePath(QStringLiteral("book.txt")), book);
    QProcess process;
    process.setProcessEnvironment(environment(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(programPath(), {"--export", text, "-o", home.filePath(QStringLiteral("book.wav"))});
    if (!process.waitForStarted())
        qFatal("the export did not start");
    qint64 peak = 0;
    bool interrupted = false;
    while (!process.waitForFinished(20)) {
        peak = std::max(peak, treePssKb(process.processId()));
        if (stopAfterChunks > 0 && !interrupted &&
            cachedChunks(home.filePath(QStringLiteral("cache"))) >= stopAfterChunks) {
            kill(pid_t(process.processId()), SIGINT);
            interrupted = true;
        }
    }
    if (stopAfterChunks > 0 ? !interrupted : process.exitCode() != 0)
        qFatal("the export did not run as measured");
    return peak / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    speed();
    // About four seconds of speech a sentence: 1800 of them are two hours.
    std::printf("figure: export-memory %.0f MB\n", peakMb(book(10 * 1024 * 1024), 1800));
    std::printf("figure: export-memory-100kb %.0f MB\n", peakMb(book(100 * 1000), 0));
    std::fflush(stdout);
    return 0;
}
