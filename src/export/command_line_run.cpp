/*
 * Runs an export from the command line to its exit status, with no window. What concerns all texts
 * is settled first: arguments, format, target names, dictionary, voice, speed and pitch; a failure
 * there ends the run before anything is exported. Then the texts are exported one after another,
 * each by its own ExportSession inside a local event loop, and a text that fails does not stop
 * those after it. Signals reach the running session through a pipe that the same loop watches.
 * Names of written files go to stdout, messages and progress to stderr.
 */
#include "export/command_line_run.h"

#include "core/runtime_error.h"
#include "export/book_text.h"
#include "export/character_voice.h"
#include "export/command_line.h"
#include "export/export_session.h"
#include "export/terminal_progress.h"
#include "reading/agent/engine_voices.h"
#include "reading/pronunciation_dictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace ExportCommandLine;

// Flushed line by line, so that a reader of a pipe gets each line at once and lines on stdout and
// stderr keep their order.
void printLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
    std::fflush(stream);
}

void complain(const QString& text) {
    printLine(stderr, QStringLiteral("vocalibrum: ") + text);
}

// The slider's value as the window's startup takes it from the settings: absent gives the default,
// a value the slider cannot take gives its design value 80.
int storedSliderValue(const QString& stored, int absent, int low, int high) {
    if (stored.isEmpty())
        return absent;
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    // For the speed, "120" gives 120, while "200" and "fast" give 80, not the 70 used when nothing
    // is stored.
    return ok && value >= low && value <= high ? value : 80;
}

// Where each input's speech goes; an error text when the arguments do not fit together.
struct Targets {
    // One target per input, in the same order: the caller pairs them by index. Empty when error is
    // set.
    QStringList files;
    QString error;
};

Targets resolveTargets(const CommandLine& line, AudioFormat format) {
    Targets targets;
    const QString extension = AudioFormats::extension(format);
    const bool several = line.inputs.size() > 1;
    // A trailing slash marks a folder that need not exist yet.
    const bool intoFolder = several || QFileInfo(line.output).isDir() || line.output.endsWith(u'/');
    // With several texts "-o all.ogg" is refused as a file name, unless a folder of that name
    // exists; "-o out" is taken as a folder still to be made.
    if (several && !line.output.isEmpty() && !QFileInfo(line.output).isDir() &&
        AudioFormats::fromFileName(line.output)) {
        targets.error = QStringLiteral("С несколькими текстами -o называет папку, а не файл.");
        return targets;
    }
    for (const QString& input : line.inputs) {
        const QFileInfo source(input);
        // Only the last suffix is replaced: "book.v2.txt" becomes "book.v2.mp3".
        const QString name = source.completeBaseName() + u'.' + extension;
        if (line.output.isEmpty())
            targets.files << source.dir().filePath(name);
        else if (intoFolder)
            targets.files << QDir(line.output).filePath(name);
        else
            targets.files << line.output;
    }
    return targets;
}

// SIGINT, SIGTERM and SIGHUP cancel the export that runs, through the event loop.
int signalPipe[2] = {-1, -1};

// May interrupt the program at any point, so it does no more than write(), which is allowed in a
// signal handler. When the pipe is full the byte is lost without harm: those already in it will
// wake the loop.
void signalHandler(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
}

class SignalWatch {
public:
    SignalWatch() {
        // Without the pipe no handler is installed, and the signals go on acting as before. The
        // ends must not block: the handler could hang on a full pipe, and the reading loop below
        // on an empty one.
        if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
            char byte;
            // Empties the pipe, so that several signals in quick succession lead to one call of
            // the handler.
            while (read(signalPipe[0], &byte, 1) > 0) {
            }
            signalled_ = true;
            if (onSignal_)
                onSignal_();
        });
        struct sigaction action {};
        action.sa_handler = signalHandler;
        sigemptyset(&action.sa_mask);
        // The earlier actions are kept under their signal numbers for the destructor to put back.
        for (int number : {SIGINT, SIGTERM, SIGHUP})
            sigaction(number, &action, &previous_[number]);
    }
    ~SignalWatch() {
        for (int number : {SIGINT, SIGTERM, SIGHUP})
            sigaction(number, &previous_[number], nullptr);
        delete notifier_;
    }
    // Replaces the handler before it; an empty one means that a signal is noted but nothing is
    // called.
    void onSignal(std::function<void()> handler) { onSignal_ = std::move(handler); }
    bool signalled() const { return signalled_; }

private:
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[NSIG] {};
    std::function<void()> onSignal_;
    bool signalled_ = false;
};

} // namespace

int runCommandLine(const QStringList& arguments, const ExportProgramFiles& files,
                   const std::function<QString(const QString& key)>& readOption) {
    const CommandLineParse parsed = parse(arguments);
    if (!parsed.line) {
        complain(parsed.error);
        return BadArguments;
    }
    const CommandLine& line = *parsed.line;

    std::optional<AudioFormat> format = line.format;
    // The extension of -o tells the format only when it names a single file. So "-o a.ogg" alone
    // chooses ogg, "-o a.ogg -f mp3" is refused, and with neither a known extension nor -f the
    // format is mp3.
    const std::optional<AudioFormat> named = line.inputs.size() == 1 && !QFileInfo(line.output).isDir()
                                                 ? AudioFormats::fromFileName(line.output)
                                                 : std::nullopt;
    if (format && named && *format != *named) {
        complain(QStringLiteral("Формат %1 не совпадает с расширением файла «%2».")
                     .arg(AudioFormats::nameOf(*format), line.output));
        return BadArguments;
    }
    if (!format)
        format = named.value_or(AudioFormat::Mp3);
    const Targets targets = resolveTargets(line, *format);
    if (!targets.error.isEmpty()) {
        complain(targets.error);
        return BadArguments;
    }

    const QString& hostPath = files.engineHost;
    PronunciationDictionary dictionary;
    SpeakingVoice voice;
    // Loaded once for all the texts.
    try {
        dictionary.Load(line.dictionary.isEmpty() ? files.dictionary : line.dictionary);
        voice = characterVoice(files.characterFile);
    } catch (const RuntimeError& error) {
        complain(error.description());
        return Failed;
    }
    // The engine is asked only when --voice is given. No answer is a failure of the run; a name
    // missing from its list is a wrong argument, with a different exit status.
    if (!line.voice.isEmpty()) {
        // Only a voice the engine lists: some names it accepts crash it on every request.
        const std::optional<QList<EngineVoice>> voices = listEngineVoices(hostPath, 30000);
        if (!voices) {
            complain(
                QStringLiteral("Речевой движок «%1» не отвечает.").arg(QDir::toNativeSeparators(hostPath)));
            return Failed;
        }
        if (!isEngineVoice(*voices, line.voice)) {
            complain(QStringLiteral("Речевой движок не знает голоса «%1».").arg(line.voice));
            return BadArguments;
        }
        voice.voice = line.voice;
    }
    // The command line goes before the stored setting, and the setting before the default: 70 for
    // speed, 80 for pitch.
    const int speed = line.speed.value_or(
        storedSliderValue(readOption ? readOption(QStringLiteral("Speed")) : QString(), 70, 70, 190));
    const int pitch = line.pitch.value_or(
        storedSliderValue(readOption ? readOption(QStringLiteral("Pit")) : QString(), 80, 80, 190));
    // Made once, ahead of the loop, so that a folder that cannot be made gives one message and not
    // one per text.
    if (line.inputs.size() > 1 && !line.output.isEmpty() && !QDir().mkpath(line.output)) {
        complain(QStringLiteral("Не удалось создать папку «%1».").arg(line.output));
        return Failed;
    }

    SignalWatch termination;
    TerminalProgress bar(stderr);
    int status = Success;
    for (qsizetype i = 0; i < line.inputs.size(); ++i) {
        const QString& input = line.inputs[i];
        ExportJob job;
        try {
            job.text = BookText::readFile(input);
        } catch (const RuntimeError& error) {
            complain(QStringLiteral("%1: %2").arg(input, error.description()));
            status = Failed;
            continue;
        }
        job.mode = line.mode.value_or(ReadingMode::Sentences);
        // The function holds its own copy of the dictionary, so the job does not depend on this
        // scope.
        job.applyDictionary = [dictionary](const QString& text, bool& cut, SpokenTextMap&) {
            // Where the words came from matters to the window's word mark only.
            return dictionary.apply(text, &cut);
        };
        // For a speed of 120 this is \Spd=120\, which ChunkFeed puts before the text of each
        // chunk, followed by the pitch tag.
        job.speedTag = QStringLiteral("\\Spd=%1\\").arg(speed);
        job.pitchTag = QStringLiteral("\\Pit=%1\\").arg(pitch);
        job.voice = voice;
        job.output.target = targets.files[i];
        job.output.format = *format;
        job.output.quality = line.quality.value_or(AudioFormats::defaultQuality(*format));
        job.output.subtitles = line.subtitles;
        job.output.splitMinutes = line.splitMinutes;
        job.output.title = QFileInfo(input).completeBaseName();
        job.replaceExisting = line.force;
        job.jobs = line.jobs;
        job.engineHostPath = hostPath;

        ExportSession session(std::move(job));
        QEventLoop loop;
        ExportSummary summary;
        const QString which =
            line.inputs.size() > 1 ? QStringLiteral("%1/%2 ").arg(i + 1).arg(line.inputs.size()) : QString();
        QObject::connect(&session, &ExportSession::progress,
                         [&bar, which](const ExportProgress& progress) { bar.show(progress, which); });
        // The summary is copied because it is read after the signal has returned and the loop has
        // ended.
        QObject::connect(&session, &ExportSession::finished, [&](const ExportSummary& result) {
            summary = result;
            loop.quit();
        });
        // Set before the start, so that a signal arriving early already finds a session to cancel.
        termination.onSignal([&session] { session.cancel(); });
        session.start();
        loop.exec();
        // The handler refers to this pass's session and must be gone before the session is
        // destroyed.
        termination.onSignal({});
        // The bar shares stderr with the messages below, so it goes first.
        bar.clear();

        // Cancelling ends the whole run: later texts are not started, and the status is 130 even
        // if an earlier text failed.
        if (summary.status == ExportSummary::Status::Cancelled) {
            complain(
                QStringLiteral("%1: прервано; если запустить то же снова, сохранение продолжится с места "
                               "остановки.")
                    .arg(input));
            return Interrupted;
        }
        if (summary.status == ExportSummary::Status::Failed) {
            QString reason = summary.error;
            if (summary.targetExists)
                reason += QStringLiteral(" Чтобы заменить, добавьте --force.");
            complain(QStringLiteral("%1: %2").arg(input, reason));
            status = Failed;
            continue;
        }
        for (const QString& file : summary.files)
            printLine(stdout, QDir::toNativeSeparators(file));
        // Index and offset count from 0 and are shown from 1. All four texts go into a single
        // arg() call, so a "%1" inside the excerpt is not taken for a placeholder.
        for (const UnspokenChunk& chunk : summary.unspoken)
            complain(QStringLiteral("%1: не удалось озвучить фрагмент %2 (знак %3): «%4»")
                         .arg(input, QString::number(chunk.index + 1), QString::number(chunk.offset + 1),
                              chunk.excerpt));
        // A failure outweighs unspoken chunks, whichever comes first: one incomplete text and one
        // failed text give Failed.
        if (!summary.unspoken.isEmpty() && status == Success)
            status = Incomplete;
    }
    return status;
}
