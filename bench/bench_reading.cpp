// The reading chain as a listener meets it:
// - added-silence-per-chunk: a 20-sentence text read through the real chain, real synthesis and the
//   system audio output; (wall time from speak to end of text - audio handed to the output) / chunks.
// - bookmark-step-10mb-over-100kb: one bookmark step (next chunk selected, transformed, handed to the
//   agent) on a 10 MB document against the same step on a 100 KB one.
// - reading-memory-over-idle: peak memory (program and engine host) while reading a 10 MB text with no
//   "." for 10 s of audio, against the program idle with the same text loaded.

#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "reading/end_of_text.h"
#include "reading/reading_chain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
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

    explicit Program(AgentOptions::Output output, double pace = 1.0) {
        Form1Platform platform;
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

QString Sentences(int count, const QString& separator) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << kSentences[i % std::size(kSentences)];
    return parts.join(separator);
}

void AddedSilencePerChunk() {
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
    program.form->RTB1->setText(Sentences(chunks, QStringLiteral(" ")));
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
double BookmarkStep(Program& program, const QString& text) {
    TextView& view = *program.form->RTB1;
    view.setText(text);
    ReadingChain& chain = program.form->chain();
    std::vector<double> steps;
    const int length = view.TextLength();
    for (int place = 0; place < 20; ++place) {
        chain.Mark = ReadingChain::MoreTextMark;
        chain.n = int(qint64(length - 2000) * place / 20);
        for (int step = 0; step < 10; ++step) {
            QElapsedTimer timer;
            timer.start();
            chain.OnBookmark(1);
            steps.push_back(timer.nsecsElapsed() / 1e3);
        }
        program.form->AgentChar->Stop();
    }
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() / 2];
}

// A document of so many characters (one byte each on disk in Windows-1251).
QString Document(qint64 characters) {
    QString text;
    const QString paragraph = Sentences(5, QStringLiteral(" ")) + QStringLiteral("\r\n");
    while (text.size() < characters)
        text += paragraph;
    return text;
}

void BookmarkStepRatio() {
    Program program(AgentOptions::Output::Null, 1.0);
    const double small = BookmarkStep(program, Document(100 * 1024));
    const double large = BookmarkStep(program, Document(10 * 1024 * 1024));
    std::printf("figure: bookmark-step-10mb-over-100kb %.2f ratio\n", large / small);
    std::printf("figure: bookmark-step-100kb %.1f us\n", small);
    std::fflush(stdout);
}

qint64 RssKb(const QString& statusFile) {
    QFile file(statusFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The program and its engine host together.
qint64 ProgramRssKb() {
    qint64 total = RssKb(QStringLiteral("/proc/self/status"));
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1())
            total += RssKb(QStringLiteral("/proc/%1/status").arg(pid));
    }
    return total;
}

void ReadingMemory() {
    Program program(AgentOptions::Output::Null, 10.0);
    QString text;
    const QString line = QStringLiteral("длинная строка без точки, которую читают подряд и без конца\r\n");
    while (text.size() < 10 * 1024 * 1024)
        text += line;
    program.form->RTB1->setText(text);
    QTest::qWait(500);
    const qint64 idle = ProgramRssKb();
    qint64 peak = idle;
    program.form->CB1_CLICKED(2);
    QElapsedTimer wall;
    wall.start();
    while (program.handedSamples < 10LL * kSampleRate && wall.elapsed() < 120000) {
        QTest::qWait(20);
        peak = std::max(peak, ProgramRssKb());
    }
    program.form->CB1_CLICKED(3);
    if (program.handedSamples < 10LL * kSampleRate)
        qFatal("reading did not reach 10 s of audio");
    std::printf("figure: reading-memory-over-idle %.1f MB\n", (peak - idle) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    AddedSilencePerChunk();
    BookmarkStepRatio();
    ReadingMemory();
    return 0;
}
