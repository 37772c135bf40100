// The reading chain as a listener meets it:
// - added-silence-per-chunk: a 20-sentence text read through the real chain, real synthesis and the
//   system audio output; (wall time from speak to end of text - audio handed to the output) / chunks.
// - bookmark-step-10mb-over-100kb: one bookmark step (next chunk selected, transformed, handed to the
//   agent) on a 10 MB document against the same step on a 100 KB one.
// - reading-memory-over-idle: peak memory (program and engine host) while reading a 10 MB text with no
//   "." for 10 s of audio, with a full dictionary (32767 entries), the window shown, against the program
//   idle with the same text loaded; budget 30 MB (a copy of the chunk is 20 MB). It runs in a process of
//   its own: after the other benchmarks, memory they freed would hide its growth.
// - longest-stall-reading-10mb-chunk: the longest the window's event loop is held, from the speak command
//   on (the command itself counted) until three pieces of the same chunk have been handed to the agent,
//   with the full dictionary; budget 50 ms.
// - reading-memory-growth-per-10mb-read: a 20 MB book opened with the open command and read sentence
//   by sentence (the chain's bookmark steps, the view shown and painting as it follows), the growth of
//   memory between having read 1 MB and having read 3 MB, as for 10 MB; budget 5 MB.

#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "reading/end_of_text.h"
#include "reading/pronunciation_dictionary.h"
#include "reading/reading_chain.h"
#include "support/full_dictionary.h"
#include "support/russian_text.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSampleRate = 22050;

const QString kSentences[] = {
    QStringLiteral("Вечером над рекой поднимался густой туман."),
    QStringLiteral("Старый мельник сидел у окна и слушал, как шумит вода."),
    QStringLiteral("Дети бежали домой по мокрой траве, смеясь и перекликаясь."),
    QStringLiteral("Где-то далеко за лесом лаяла собака."),
    QStringLiteral("В доме пахло хлебом и сушёными травами."),
};

struct Program {
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    qint64 handedSamples = 0;
    std::unique_ptr<Form1> form;

    explicit Program(AgentOptions::Output output, double pace = 1.0, DialogBackend* dialogs = nullptr) {
        Form1Platform platform;
        platform.dialogBackend = dialogs;
        platform.messageBox = &messages;
        platform.powerOff = &powerOff;
        platform.agentOptions.output = output;
        platform.agentOptions.nullPace = pace;
        platform.agentOptions.sampleTap = [this](const qint16*, qint64 count) {
            handedSamples += count;
        };
        form = std::make_unique<Form1>(platform);
        if (!form->Load())
            qFatal("startup failed: %s", qPrintable(messages.texts().join('\n')));
        // Let the greeting and any notice pass before measuring.
        QTest::qWait(300);
        form->AgentChar->Stop();
        QTest::qWait(100);
        messages.shown.clear();
        handedSamples = 0;
    }
    bool ended() const { return messages.texts().contains(EndOfText::Message); }
};

QString sentences(int count, const QString& separator) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << kSentences[i % std::size(kSentences)];
    return parts.join(separator);
}

void addedSilencePerChunk() {
    Program program(AgentOptions::Output::System);
    // A sound server may take a while to start a new stream playing; that happens once, not per chunk,
    // so a short reading first lets it settle.
    program.form->RTB1->setText(QStringLiteral("Проверка звука."));
    program.form->CB1_CLICKED(2);
    if (!QTest::qWaitFor([&] { return program.ended(); }, 60000))
        qFatal("the warm-up reading did not end");
    program.messages.shown.clear();
    program.handedSamples = 0;

    const int chunks = 20;
    program.form->RTB1->setText(sentences(chunks, QStringLiteral(" ")));
    program.form->RTB1->setSelStart(0);
    QElapsedTimer wall;
    wall.start();
    program.form->CB1_CLICKED(2);
    if (!QTest::qWaitFor([&] { return program.ended(); }, 300000))
        qFatal("reading did not end");
    const double wallMs = wall.nsecsElapsed() / 1e6;
    const double audioMs = program.handedSamples * 1000.0 / kSampleRate;
    // The last request is the empty rest after the final ".", so every sentence is one chunk.
    std::printf("figure: added-silence-per-chunk %.2f ms\n", (wallMs - audioMs) / chunks);
    std::fflush(stdout);
}

// Median microseconds of one bookmark step, from places spread over the document.
double bookmarkStep(Program& program, const QString& text) {
    TextView& view = *program.form->RTB1;
    view.setText(text);
    ReadingChain& chain = program.form->chain();
    std::vector<double> steps;
    const int length = view.textLength();
    for (int place = 0; place < 20; ++place) {
        chain.Mark = ReadingChain::MoreTextMark;
        chain.n = int(qint64(length - 2000) * place / 20);
        for (int step = 0; step < 10; ++step) {
            QElapsedTimer timer;
            timer.start();
            chain.onBookmark(1);
            steps.push_back(timer.nsecsElapsed() / 1e3);
        }
        program.form->AgentChar->Stop();
    }
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() / 2];
}

// A document of so many characters (one byte each on disk in Windows-1251).
QString document(qint64 characters) {
    QString text;
    const QString paragraph = sentences(5, QStringLiteral(" ")) + QStringLiteral("\r\n");
    while (text.size() < characters)
        text += paragraph;
    return text;
}

void bookmarkStepRatio() {
    Program program(AgentOptions::Output::Null, 1.0);
    const double small = bookmarkStep(program, document(100 * 1024));
    const double large = bookmarkStep(program, document(10 * 1024 * 1024));
    std::printf("figure: bookmark-step-10mb-over-100kb %.2f ratio\n", large / small);
    std::printf("figure: bookmark-step-100kb %.1f us\n", small);
    std::fflush(stdout);
}

// kB from a field of a /proc/<pid>/status file (VmRSS, or VmHWM: the peak since the last resetPeaks).
qint64 statusKb(const QString& statusFile, const QByteArray& field) {
    QFile file(statusFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = field + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The /proc folders of the program and of its engine host.
QStringList programProcesses() {
    QStringList folders{QStringLiteral("/proc/self")};
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1())
            folders.append(QStringLiteral("/proc/") + pid);
    }
    return folders;
}

// The program and its engine host together.
qint64 programKb(const QByteArray& field = "VmRSS") {
    qint64 total = 0;
    for (const QString& folder : programProcesses())
        total += statusKb(folder + QStringLiteral("/status"), field);
    return total;
}

qint64 programRssKb() {
    return programKb();
}

// From here on each process's VmHWM is its peak since this call, so that a peak between two looks at
// the memory is not missed.
void resetPeaks() {
    for (const QString& folder : programProcesses()) {
        QFile clear(folder + QStringLiteral("/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
}

// 10 MB of lines without a ".": the whole text is one chunk.
QString textWithoutFullStop() {
    QString text;
    const QString line = QStringLiteral("длинная строка без точки, которую читают подряд и без конца\r\n");
    while (text.size() < 10 * 1024 * 1024)
        text += line;
    return text;
}

void readingMemory() {
    Program program(AgentOptions::Output::Null, 10.0);
    const QString text = textWithoutFullStop();
    fillFullDictionary(program.form->dictionary(), text.left(4096));
    program.form->resize(800, 600);
    program.form->show();
    program.form->RTB1->setText(text);
    QTest::qWait(500);
    const qint64 idle = programRssKb();
    resetPeaks();
    program.form->CB1_CLICKED(2);
    QElapsedTimer wall;
    wall.start();
    while (program.handedSamples < 10LL * kSampleRate && wall.elapsed() < 120000)
        QTest::qWait(20);
    const qint64 peak = programKb("VmHWM");
    program.form->CB1_CLICKED(3);
    if (program.handedSamples < 10LL * kSampleRate)
        qFatal("reading did not reach 10 s of audio");
    std::printf("figure: reading-memory-over-idle %.1f MB\n", (peak - idle) / 1024.0);
    std::fflush(stdout);
}

void longestStall() {
    Program program(AgentOptions::Output::Null, 1000.0);
    const QString text = textWithoutFullStop();
    fillFullDictionary(program.form->dictionary(), text.left(4096));
    program.form->RTB1->setText(text);
    int requests = 0;
    QObject::connect(program.form->AgentChar, &AgentCharacter::requestAccepted, [&] { ++requests; });
    QTest::qWait(200);
    // A timer that fires at every turn of the event loop sees how long anything held it.
    QElapsedTimer clock;
    clock.start();
    double lastTurn = 0, longest = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    turns.start(0);
    QTest::qWait(50);
    const double before = clock.nsecsElapsed() / 1e6;
    program.form->CB1_CLICKED(2);
    longest = std::max(longest, clock.nsecsElapsed() / 1e6 - before);
    lastTurn = clock.nsecsElapsed() / 1e6;
    while (requests < 3 && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    program.form->CB1_CLICKED(3);
    if (requests < 3)
        qFatal("the chunk's pieces did not come");
    std::printf("figure: longest-stall-reading-10mb-chunk %.1f ms\n", longest);
    std::fflush(stdout);
}

// Reads from the caret to about `characters` further, one sentence per bookmark step, the view painting.
void readOn(Program& program, int characters) {
    ReadingChain& chain = program.form->chain();
    TextView& view = *program.form->RTB1;
    const int until = view.SelStart() + characters;
    int steps = 0;
    while (view.SelStart() < until && chain.n > 0) {
        chain.onBookmark(1);
        program.form->AgentChar->Stop();
        chain.Mark = ReadingChain::MoreTextMark;
        if (++steps % 8 == 0)
            QCoreApplication::processEvents();
    }
}

void readingGrowth(const QString& folder) {
    const QString book = folder + QStringLiteral("/book.txt");
    if (!writeBytes(book, cp1251Encode(russianText(20 * 1024 * 1024))))
        qFatal("cannot write the book");
    ScriptedDialogBackend dialogs;
    dialogs.files.push_back(book);
    Program program(AgentOptions::Output::Null, 1000.0, &dialogs);
    Form1& form = *program.form;
    form.resize(800, 600);
    form.show();
    form.CB1_CLICKED(0);
    if (!QTest::qWaitFor([&] { return !form.files().loading(); }, 120000) || form.RTB1->textLength() == 0)
        qFatal("the book did not open");
    // Reading as the chain does it, without the speech: each step selects the next sentence.
    form.CB1_CLICKED(2);
    form.CB1_CLICKED(3);
    form.chain().Mark = ReadingChain::MoreTextMark;
    readOn(program, 1024 * 1024);
    QCoreApplication::processEvents();
    const qint64 before = programRssKb();
    readOn(program, 2 * 1024 * 1024);
    QCoreApplication::processEvents();
    const qint64 after = programRssKb();
    std::printf("figure: reading-memory-growth-per-10mb-read %.1f MB\n", (after - before) * 5 / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (app.arguments().contains(QStringLiteral("--reading-memory"))) {
        readingMemory();
        return 0;
    }
    addedSilencePerChunk();
    bookmarkStepRatio();
    // In a fresh process, its figure line passed on as it comes.
    QProcess memory;
    memory.setProcessChannelMode(QProcess::ForwardedChannels);
    memory.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reading-memory")});
    if (!memory.waitForFinished(300000) || memory.exitStatus() != QProcess::NormalExit ||
        memory.exitCode() != 0)
        qFatal("the reading memory benchmark failed");
    longestStall();
    readingGrowth(config.path());
    return 0;
}
