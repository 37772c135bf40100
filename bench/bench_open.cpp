// Opening a 10 MB Russian text through the open command of a started main window (the dialog's choice
// scripted), against a bare QPlainTextEdit given the same decoded text: time, and peak memory growth.
// Each load runs in a child process of its own (this program with "--child"), so that one load's
// memory does not hide the next one's peak.

#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"
#include "platform/power_off.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 FileSize = 10 * 1024 * 1024;
constexpr int Rounds = 7;

const char* const Words[] = {
    "вечером", "над",      "рекой",   "поднимался", "туман",    "старый", "мельник", "сидел", "у",
    "окна",    "и",        "слушал",  "воду",       "дети",     "бежали", "домой",   "по",    "мокрой",
    "траве",   "где-то",   "далеко",  "лаяла",      "собака",   "она",    "открыла", "книгу", "на",
    "той",     "странице", "которую", "оставила",   "вчера",    "ветер",  "шумел",   "в",     "соснах",
    "он",      "не",       "знал",    "что",        "ответить", "ещё",    "долго",   "потом", "сказал",
    "тихо",    "можно",    "мне",     "пойти",      "с",        "вами",   "дорога",  "шла",   "лесом",
};

// Sentences of six to fourteen words, capitalised, wrapped into lines of at most 70 characters.
QString russianText(qint64 size) {
    QString text;
    text.reserve(size + 128);
    QString line;
    quint32 state = 12345;
    const auto next = [&state](quint32 bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    while (text.size() < size) {
        const int count = 6 + int(next(9));
        for (int i = 0; i < count; ++i) {
            QString word = QString::fromUtf8(Words[next(std::size(Words))]);
            if (i == 0)
                word[0] = word[0].toUpper();
            if (i == count - 1)
                word += next(5) == 0 ? QStringLiteral("?") : QStringLiteral(".");
            else if (next(7) == 0)
                word += QLatin1Char(',');
            if (line.size() + 1 + word.size() > 70) {
                text += line + QStringLiteral("\r\n");
                line.clear();
            }
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += word;
        }
    }
    return text.left(size);
}

QByteArray cp866Encode(const QString& text) {
    QHash<QChar, char> bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.insert(Cp866Char(uchar(byte)), char(byte));
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(bytes.value(c, '?'));
    return out;
}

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
};

template <class Load> Measure measure(Load load) {
    QApplication::processEvents();
    const qint64 before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    load();
    QApplication::processEvents();
    Measure result;
    result.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    result.peakGrowthKb = statusKb("VmHWM") - before;
    return result;
}

int runBare(const QString& path, bool dos) {
    QPlainTextEdit view;
    const Measure result = measure([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        view.setPlainText(dos ? Cp866Decode(bytes) : Cp1251Decode(bytes));
    });
    std::printf("result %.3f %lld\n", result.milliseconds, result.peakGrowthKb);
    return view.blockCount() > 1 ? 0 : 1;
}

int runOpen(const QString& path, bool dos) {
    QTemporaryDir config;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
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
    if (!form.Load())
        return 1;
    dialogs.files.push_back(path);
    const Measure result = measure([&] { form.CB1_CLICKED(0); });
    const QString expected = dos ? QStringLiteral("DOS") : QStringLiteral("WIN");
    std::printf("result %.3f %lld\n", result.milliseconds, result.peakGrowthKb);
    return form.files().CodePageTag == expected && messages.shown.empty() ? 0 : 1;
}

bool runChild(const QString& variant, const QString& path, bool dos, Measure* result) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--child"), variant, path, dos ? QStringLiteral("dos") : QStringLiteral("win")});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "result") {
            result->milliseconds = fields[1].toDouble();
            result->peakGrowthKb = fields[2].toLongLong();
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
bool compare(const QString& path, bool dos, Ratios* ratios) {
    std::vector<double> bareTimes, openTimes;
    std::vector<qint64> bareMemory, openMemory;
    for (int round = 0; round < Rounds; ++round) {
        Measure bare, open;
        if (!runChild(QStringLiteral("bare"), path, dos, &bare) ||
            !runChild(QStringLiteral("open"), path, dos, &open))
            return false;
        bareTimes.push_back(bare.milliseconds);
        openTimes.push_back(open.milliseconds);
        bareMemory.push_back(bare.peakGrowthKb);
        openMemory.push_back(open.peakGrowthKb);
    }
    std::printf("# %s: bare %.0f ms %lld kB, open %.0f ms %lld kB\n", dos ? "CP866" : "Windows-1251",
                median(bareTimes), median(bareMemory), median(openTimes), median(openMemory));
    ratios->time = median(openTimes) / median(bareTimes);
    ratios->memory = double(median(openMemory)) / double(median(bareMemory));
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
        return arguments[2] == QLatin1String("bare") ? runBare(arguments[3], dos)
                                                     : runOpen(arguments[3], dos);
    }

    QTemporaryDir folder;
    const QString text = russianText(FileSize);
    const QString windows = folder.filePath(QStringLiteral("windows-1251.txt"));
    const QString dos = folder.filePath(QStringLiteral("cp866.txt"));
    if (!writeFile(windows, Cp1251Encode(text)) || !writeFile(dos, cp866Encode(text)))
        return 1;
    Ratios windowsRatios, dosRatios;
    if (!compare(windows, false, &windowsRatios) || !compare(dos, true, &dosRatios))
        return 1;
    std::printf("figure: open-10mb-cp1251-over-bare %.2f ratio\n", windowsRatios.time);
    std::printf("figure: open-10mb-cp866-over-bare %.2f ratio\n", dosRatios.time);
    std::printf("figure: open-memory-over-bare %.2f ratio\n",
                std::max(windowsRatios.memory, dosRatios.memory));
    return 0;
}
