// The command line: "vocalibrum --export" and its options, run as a real process without a display or
// a sound device; its exit statuses and its one-line reasons.
#include "export/command_line.h"
#include "export/export_test_fixture.h"
#include "support/program_folder.h"
#include "support/temporary_config.h"

#include <QDirIterator>
#include <QProcess>
#include <csignal>

namespace {

// What a finished process leaves for a test to check. An exit code on Unix lies between 0 and 255,
// so the initial -1 cannot be taken for a status the program chose: it stands for a run that did
// not finish in time, did not start or died of a signal.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

class CommandLineFixture {
public:
    // The cache folder belongs to the fixture, so two runs of one fixture share their kept chunks
    // while runs of different fixtures cannot. The interrupted export relies on this when it is
    // run again.
    CommandLineFixture() {
        env_ = config_.environment();
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), cache_.path());
        // No display and no sound: the command line needs neither.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER"})
            env_.remove(QString::fromLatin1(name));
        // Without PULSE_SERVER a PulseAudio client still looks for a socket in its runtime folder.
        // This path names an entry that the fixture does not create, so there is none to find.
        env_.insert(QStringLiteral("PULSE_RUNTIME_PATH"), cache_.filePath(QStringLiteral("none")));
    }

    QString path(const QString& name) const { return folder_.filePath(name); }
    // Gives back the absolute path, to pass as an argument or to compare with what the program
    // prints.
    QString write(const QString& name, const QString& text) const {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
        return path(name);
    }
    QString cache() const { return cache_.path(); }

    // Returns at once, while the process may still be running, for a test that has to act on it
    // midway. The process has no parent object: the caller owns it, and both callers here put it
    // in a unique_ptr.
    QProcess* start(const QStringList& arguments,
                    const QString& program = QStringLiteral(VOCALIBRUM_PROGRAM_DIR "/vocalibrum")) {
        auto* process = new QProcess;
        process->setProcessEnvironment(env_);
        // Relative names in the arguments, such as "book.txt", are found here, where write() puts
        // them.
        process->setWorkingDirectory(folder_.path());
        process->start(program, arguments);
        return process;
    }
    // Blocks until the process ends. If it takes longer than three minutes or cannot start, the
    // untouched Run comes back with status -1 and no text, and destroying the QProcess kills
    // whatever is still running.
    Run run(const QStringList& arguments,
            const QString& program = QStringLiteral(VOCALIBRUM_PROGRAM_DIR "/vocalibrum")) {
        std::unique_ptr<QProcess> process(start(arguments, program));
        Run result;
        if (!process->waitForFinished(180000))
            return result;
        // The exit code has a meaning only after a normal exit. A crash is turned into -1, so that
        // it cannot pass for an expected status.
        result.status = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        result.out = QString::fromUtf8(process->readAllStandardOutput());
        result.err = QString::fromUtf8(process->readAllStandardError());
        return result;
    }

private:
    // The folders are deleted with the fixture, so the paths it hands out are good only while it
    // lives. A process from start() should be destroyed first, as happens when its pointer is
    // declared after the fixture.
    TemporaryConfig config_;
    QTemporaryDir folder_;
    QTemporaryDir cache_;
    QProcessEnvironment env_;
};

// A failure is told in one line that names the program.
bool oneLineReason(const Run& run, const QString& part) {
    // The final newline is trimmed, or it would count as a second, empty line. Empty error output
    // splits into one empty string: it passes the count and fails on the prefix.
    const QStringList lines = run.err.trimmed().split(u'\n');
    return lines.size() == 1 && lines[0].startsWith(QStringLiteral("vocalibrum: ")) &&
           lines[0].contains(part);
}

} // namespace

// The first three tests call ExportCommandLine inside the test process, which is quick and shows
// the parsed values. The others start the built program through CommandLineFixture and see what a
// shell would: status, output and files.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void refusesWhatDoesNotFit_data();
    void refusesWhatDoesNotFit();
    void onlyItsOwnArgumentsTakeTheCommandLine();
    void exitStatuses_data();
    void exitStatuses();
    void severalTextsIntoAFolder();
    void replacesOnlyWithForce();
    void interruptedExportGoesOnWhenRunAgain();
    void withoutTheSoundFileModule();
};

// The rows also pin the values for options that are not given: 0 for jobs and split, an empty
// output and no force.
void TestCommandLine::parses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("split");
    QTest::addColumn<bool>("force");
    QTest::newRow("one book") << QStringList{"--export", "b.txt", "-o", "b.ogg"} << QStringList{"b.txt"}
                              << "b.ogg" << 0 << 0 << false;
    // Covers both ways to give a value, "--jobs 3" and "--split=45". The value after -o must not
    // be taken for a third input.
    QTest::newRow("several books, options after")
        << QStringList{"--export", "a.txt", "b.txt", "--jobs", "3", "--split=45", "--force", "-o", "out"}
        << QStringList{"a.txt", "b.txt"} << "out" << 3 << 45 << true;
    QTest::newRow("inputs after options") << QStringList{"-j", "2", "--export", "a.txt", "b.txt"}
                                          << QStringList{"a.txt", "b.txt"} << QString() << 2 << 0 << false;
    // After "--" even a known option is a file name: "--force" ends up among the inputs and force
    // stays false.
    QTest::newRow("names like options after --")
        << QStringList{"--export", "a.txt", "--", "-b.txt", "--force"}
        << QStringList{"a.txt", "-b.txt", "--force"} << QString() << 0 << 0 << false;
}

void TestCommandLine::parses() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, inputs);
    QFETCH(QString, output);
    QFETCH(int, jobs);
    QFETCH(int, split);
    QFETCH(bool, force);
    // The parser expects the program's name first, as in argv; the rows leave it out.
    const CommandLineParse parsed = ExportCommandLine::parse(QStringList{"vocalibrum"} + arguments);
    // Must come before the line is dereferenced: a failed check leaves the function here and shows
    // the parser's reason.
    QVERIFY2(parsed.line, qPrintable(parsed.error));
    QCOMPARE(parsed.line->inputs, inputs);
    QCOMPARE(parsed.line->output, output);
    QCOMPARE(parsed.line->jobs, jobs);
    QCOMPARE(parsed.line->splitMinutes, split);
    QCOMPARE(parsed.line->force, force);

    // The options that the rows leave out, in one fixed line. The expected values are optionals,
    // so an option that was given differs from one left to its default. "srt" is named twice but
    // expected once, at its first place: srt,lrc,srt,vtt gives Srt, Lrc, WebVtt.
    const CommandLineParse full = ExportCommandLine::parse(
        {"vocalibrum", "--export", "b.txt", "-f", "opus", "-q", "7", "--speed", "120", "--pitch", "150",
         "--voice", "zle/ru", "--mode", "lines", "--subtitles", "srt,lrc,srt,vtt"});
    QVERIFY(full.line);
    QCOMPARE(full.line->format, std::optional<AudioFormat>(AudioFormat::Opus));
    QCOMPARE(full.line->quality, std::optional<int>(7));
    QCOMPARE(full.line->speed, std::optional<int>(120));
    QCOMPARE(full.line->pitch, std::optional<int>(150));
    QCOMPARE(full.line->voice, QStringLiteral("zle/ru"));
    QCOMPARE(full.line->mode, std::optional<ReadingMode>(ReadingMode::Lines));
    QCOMPARE(full.line->subtitles,
             (QList<SubtitleFormat>{SubtitleFormat::Srt, SubtitleFormat::Lrc, SubtitleFormat::WebVtt}));
}

// The error column holds a part of the message, enough to tell which rule refused the line.
void TestCommandLine::refusesWhatDoesNotFit_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing to export") << QStringList{"--export"} << "хотя бы один текстовый файл";
    QTest::newRow("no --export") << QStringList{"-o", "b.ogg"} << "Не сказано, что делать";
    QTest::newRow("unknown option") << QStringList{"--export", "b.txt", "--loud"}
                                    << "Неизвестный параметр «--loud»";
    QTest::newRow("missing value") << QStringList{"--export", "b.txt", "-o"} << "После -o нужно значение";
    QTest::newRow("unknown format") << QStringList{"--export", "b.txt", "-f", "aiff"}
                                    << "Неизвестный формат «aiff»";
    QTest::newRow("speed out of range")
        << QStringList{"--export", "b.txt", "--speed", "300"} << "от 70 до 190";
    // Text that is no number gets the same answer as a number out of range: the message names the
    // range.
    QTest::newRow("pitch not a number")
        << QStringList{"--export", "b.txt", "--pitch", "high"} << "от 80 до 190";
    QTest::newRow("quality out of range") << QStringList{"--export", "b.txt", "-q", "0"} << "от 1 до 10";
    QTest::newRow("unknown mode") << QStringList{"--export", "b.txt", "--mode", "words"}
                                  << "sentences или lines";
    QTest::newRow("unknown subtitles")
        << QStringList{"--export", "b.txt", "--subtitles", "ass"} << "субтитров «ass»";
    QTest::newRow("zero jobs") << QStringList{"--export", "b.txt", "-j", "0"} << "от 1 до 64";
}

void TestCommandLine::refusesWhatDoesNotFit() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const CommandLineParse parsed = ExportCommandLine::parse(QStringList{"vocalibrum"} + arguments);
    QVERIFY(!parsed.line);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
}

void TestCommandLine::onlyItsOwnArgumentsTakeTheCommandLine() {
    // Builds the argument count and array that main() receives. The cast takes const off string
    // literals, so requested() may read the arguments but must not write to them.
    const auto ours = [](std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "vocalibrum");
        return ExportCommandLine::requested(int(arguments.size()), const_cast<char**>(arguments.data()));
    };
    QVERIFY(!ours({}));
    QVERIFY(!ours({"book.txt"}));
    QVERIFY(ours({"--export", "book.txt"}));
    // The request is recognised behind other options and also when the book is joined to it with
    // "=".
    QVERIFY(ours({"-j", "2", "--export=book.txt"}));
    // A file of that name, for the window.
    QVERIFY(!ours({"--", "--export"}));
    // Help is no request for an export, though exitStatuses() expects the program to answer it
    // with status 0.
    QVERIFY(!ours({"--help"}));
}

// Status 0 means done or information printed, 1 an export that failed, 2 arguments that were
// refused, and 3 an export that finished with a chunk missing. The text in "said" is looked for in
// the standard output for status 0 and in the error output for the rest.
void TestCommandLine::exitStatuses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--export КНИГА.txt";
    QTest::newRow("help among the export's options")
        << QStringList{"--export", "book.txt", "--help"} << 0 << "Без --export программа открывает окно";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Vocalibrum 2.0";
    QTest::newRow("bad arguments") << QStringList{"--export", "book.txt", "--speed", "5"} << 2
                                   << "от 70 до 190";
    QTest::newRow("an option of neither the window nor the export")
        << QStringList{"--loud", "book.txt"} << 2 << "Неизвестный параметр «--loud»";
    QTest::newRow("missing book") << QStringList{"--export", "nothing.txt"} << 1 << "nothing.txt";
    QTest::newRow("format against the name")
        << QStringList{"--export", "book.txt", "-o", "b.mp3", "-f", "ogg"} << 2
        << "не совпадает с расширением";
    // tst_export_engine_faults.cpp puts this same voice straight into a job, where the engine
    // crashes on it; from the command line it is refused before that.
    QTest::newRow("unknown voice") << QStringList{"--export", "book.txt", "--voice", "!v/f3"} << 2
                                   << "голоса «!v/f3»";
    QTest::newRow("done") << QStringList{"--export", "book.txt", "-o", "book.opus", "--subtitles", "lrc"} << 0
                          << "book.opus";
    // In lines mode each line of crash.txt is a chunk, and the message counts from 1, so fragment
    // 2 is the middle line.
    QTest::newRow("a chunk not spoken")
        << QStringList{"--export", "crash.txt", "--mode", "lines", "-o", "crash.ogg"} << 3
        << "не удалось озвучить фрагмент 2";
}

void TestCommandLine::exitStatuses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    CommandLineFixture f;
    f.write(QStringLiteral("book.txt"), fixtureBook(3));
    // The middle line is "а . " sixty times, 240 characters that the engine dies on, between two
    // lines that it can speak.
    f.write(QStringLiteral("crash.txt"), QStringLiteral("Первая строка.\n") +
                                             QStringLiteral("а . ").repeated(60) +
                                             QStringLiteral("\nТретья строка.\n"));
    const Run run = f.run(arguments);
    QCOMPARE(run.status, status);
    // A success writes nothing to the error output; any other status must explain itself there in
    // a single line.
    if (status == 0) {
        QVERIFY2(run.out.contains(said), qPrintable(run.out));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    } else {
        QVERIFY2(oneLineReason(run, said), qPrintable(run.err));
    }
    // True for the "done" row alone. The files are printed one on a line, the sound before its
    // subtitles, with full paths although -o was given a relative name.
    if (arguments.contains(QStringLiteral("book.opus"))) {
        QCOMPARE(run.out.trimmed().split(u'\n'),
                 (QStringList{f.path(QStringLiteral("book.opus")), f.path(QStringLiteral("book.lrc"))}));
        const SoundFile sound(f.path(QStringLiteral("book.opus")));
        QCOMPARE(sound.rate, 48000);
        QVERIFY(sound.seconds() > 5.0 && sound.rms() > 500.0);
        QCOMPARE(sound.title, QStringLiteral("book"));
    }
    // A missing chunk does not cost the user the rest: the file is there with the lines that were
    // spoken.
    if (status == 3)
        QVERIFY(SoundFile(f.path(QStringLiteral("crash.ogg"))).seconds() > 1.0);
}

void TestCommandLine::severalTextsIntoAFolder() {
    CommandLineFixture f;
    const QString a = f.write(QStringLiteral("a.txt"), fixtureBook(2));
    const QString b = f.write(QStringLiteral("b.txt"), QStringLiteral("Совсем другая книга."));
    // The folder "audio" does not exist yet, so the export has to make it. A folder has no
    // extension to tell the format, so -f does: a.txt becomes audio/a.flac.
    const Run run = f.run({"--export", a, b, "-o", f.path(QStringLiteral("audio")), "-f", "flac"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.trimmed().split(u'\n'),
             (QStringList{f.path(QStringLiteral("audio/a.flac")), f.path(QStringLiteral("audio/b.flac"))}));
    // The first text is longer than the second, so the lengths show that each file holds its own
    // text.
    QVERIFY(SoundFile(f.path(QStringLiteral("audio/a.flac"))).seconds() >
            SoundFile(f.path(QStringLiteral("audio/b.flac"))).seconds());
    // Several texts want a folder, not a file.
    const Run refused = f.run({"--export", a, b, "-o", f.path(QStringLiteral("x.mp3"))});
    QCOMPARE(refused.status, 2);
    QVERIFY2(oneLineReason(refused, QStringLiteral("называет папку")), qPrintable(refused.err));
}

void TestCommandLine::replacesOnlyWithForce() {
    CommandLineFixture f;
    const QString book = f.write(QStringLiteral("book.txt"), fixtureBook(2));
    const QString target = f.write(QStringLiteral("book.mp3"), QStringLiteral("old"));
    // Without -o the target is the book's name with .mp3, in the book's folder, which is just
    // where the old file lies. Status 1, not 2, because the arguments themselves are in order.
    const Run kept = f.run({"--export", book});
    QCOMPARE(kept.status, 1);
    QVERIFY2(oneLineReason(kept, QStringLiteral("--force")), qPrintable(kept.err));
    QCOMPARE(readWholeFile(target), QByteArray("old"));
    const Run replaced = f.run({"--export", book, "--force"});
    QCOMPARE(replaced.status, 0);
    QCOMPARE(replaced.out.trimmed(), target);
    QVERIFY(SoundFile(target).seconds() > 3.0);
}

void TestCommandLine::interruptedExportGoesOnWhenRunAgain() {
    CommandLineFixture f;
    // Long enough that the export is still running when its first chunk is noticed in the cache.
    const QString book = f.write(QStringLiteral("book.txt"), fixtureBook(400));
    const QStringList arguments{"--export", book, "-o", f.path(QStringLiteral("book.wav")), "-j", "1"};
    std::unique_ptr<QProcess> process(f.start(arguments));
    // Once a chunk is in the cache (a file of its own, or listed as in the kept output) the export is
    // under way; then the user presses Ctrl+C.
    const auto chunksInCache = [&f] {
        // A .pcm file counts as soon as it exists, a .chunks list only when it is not empty, since
        // an empty list names no chunk yet.
        QDirIterator files(f.cache(), {QStringLiteral("*.pcm"), QStringLiteral("*.chunks")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            if (files.next().endsWith(QStringLiteral(".pcm")) || files.fileInfo().size() > 0)
                return true;
        }
        return false;
    };
    // Checks again and again for up to a minute. Interrupting before anything is cached would
    // leave the second run nothing to go on from.
    QTRY_VERIFY_WITH_TIMEOUT(chunksInCache(), 60000);
    kill(pid_t(process->processId()), SIGINT);
    QVERIFY(process->waitForFinished(60000));
    // 130 is 128 + 2, the shell's convention for SIGINT.
    QCOMPARE(process->exitCode(), 130);
    const QString err = QString::fromUtf8(process->readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("прервано")), qPrintable(err));
    // An empty name gives the folder itself. Hidden files are listed too, because a temporary file
    // for the target would begin with a dot.
    QCOMPARE(QDir(f.path(QString()))
                 .entryList({QStringLiteral("book.*"), QStringLiteral(".book*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("book.txt")});

    const Run again = f.run(arguments);
    QCOMPARE(again.status, 0);
    QVERIFY(SoundFile(f.path(QStringLiteral("book.wav"))).seconds() > 600.0);
    // A finished export clears its chunks away, so the search that succeeded before must now find
    // nothing.
    QVERIFY(!chunksInCache());
}

// libsndfile is in a module opened for the first file: a copy of the program without its modules says
// so in its one line and leaves no file.
void TestCommandLine::withoutTheSoundFileModule() {
    CommandLineFixture f;
    f.write(QStringLiteral("book.txt"), fixtureBook(1));
    ProgramFolder copy;
    const QString program = copy.filePath(QStringLiteral("vocalibrum"));
    // Copied, not linked: a running program's own path leads through a link back to the original
    // folder, where the modules could be found after all.
    QVERIFY(QFile::copy(QStringLiteral(VOCALIBRUM_PROGRAM_DIR "/vocalibrum"), program));
    // The engine host is supplied, so that the missing module is the reason for the failure.
    QVERIFY(QFile::link(QStringLiteral(VOCALIBRUM_PROGRAM_DIR "/vocalibrum-speech"),
                        copy.filePath(QStringLiteral("vocalibrum-speech"))));
    const Run run = f.run({QStringLiteral("--export"), QStringLiteral("book.txt"), QStringLiteral("-o"),
                           QStringLiteral("book.wav")},
                          program);
    QCOMPARE(run.status, 1);
    QVERIFY2(oneLineReason(run, QStringLiteral("Звуковые файлы не записываются: Не найден модуль программы")),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(f.path(QStringLiteral("book.wav"))));
}

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
