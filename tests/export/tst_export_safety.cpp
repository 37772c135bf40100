// Saving never leaves a half file and never damages an existing one: cancel, a crash, a folder that
// takes no files and a full disk each leave the folder as it was, with a clear message.
#include "export/atomic_output_file.h"
#include "export/export_test_fixture.h"
#include "export/exporter.h"
#include "support/program_folder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A small file system of its own at a temporary folder, for the failures that root meets too.
class ScratchMount {
public:
    // Mounting needs root. Without it, or when the mount fails, mounted() stays false and the test
    // must take another way or skip.
    explicit ScratchMount(const QByteArray& options, unsigned long flags = 0) {
        if (geteuid() != 0 || !dir_.isValid())
            return;
        mounted_ = mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", flags,
                         options.constData()) == 0;
    }
    // The mount must go before the folder under it can be removed, and dir_ is destroyed after
    // this body. MNT_DETACH takes it out of the tree at once, even while something still uses it.
    ~ScratchMount() {
        if (mounted_)
            umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// Lists hidden names too, so that a forgotten temporary file beginning with a dot shows up.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test brings about one kind of failure and then compares the folder's whole listing, and the
// bytes of any older file, with what was there before.
class TestExportSafety : public QObject {
    Q_OBJECT
private slots:
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void existingFileIsKeptWithoutLeave();
    void folderThatTakesNoFilesIsTold();
    void fullDiskIsToldAndLeavesNothing();
    void crashBeforeCommitLeavesNothing();
};

void TestExportSafety::cancelLeavesNoFile_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("split");
    QTest::addColumn<AudioFormat>("format");
    QTest::newRow("new file") << false << 0 << AudioFormat::Wav;
    QTest::newRow("over an existing file") << true << 0 << AudioFormat::Vorbis;
    QTest::newRow("in parts") << false << 1 << AudioFormat::Opus;
}

void TestExportSafety::cancelLeavesNoFile() {
    QFETCH(bool, existing);
    QFETCH(int, split);
    QFETCH(AudioFormat, format);
    ExportFixture f;
    const QString target = f.path(QStringLiteral("book.") + AudioFormats::extension(format));
    const QByteArray old("the file that was there");
    if (existing)
        QVERIFY(writeFile(target, old));
    // Forty sentences leave plenty to do after the fifth chunk, where the cancel comes.
    ExportJob job = f.job(fixtureBook(40), target, format);
    job.jobs = 1;
    // With leave to replace, the row with an existing file gets as far as writing, so it is the
    // cancel that must spare the old file and not an early refusal.
    job.replaceExisting = true;
    job.output.splitMinutes = split;
    job.output.subtitles = {SubtitleFormat::Srt};
    ExportSession session(std::move(job));
    // Cancelled on the export's own thread, right after its fifth chunk is in the file.
    Exporter* exporter = &session.exporter();
    connect(
        exporter, &Exporter::chunkWritten, exporter,
        [exporter](int index) {
            // The index counts from 0, so 4 is the fifth chunk.
            if (index == 4)
                exporter->cancel();
        },
        Qt::DirectConnection);
    const ExportSummary summary = ExportFixture::run(session);
    QCOMPARE(summary.status, ExportSummary::Status::Cancelled);
    // Exactly five: the direct connection runs the handler inside the signal, before a sixth chunk
    // can be written.
    QCOMPARE(summary.progress.chunksWritten, 5);
    QVERIFY(summary.files.isEmpty());
    // Holds for the parts and the subtitles as well: neither may appear after a cancel.
    QCOMPARE(f.entries(), existing ? QStringList{QFileInfo(target).fileName()} : QStringList{});
    if (existing)
        QCOMPARE(readWholeFile(target), old);
}

void TestExportSafety::existingFileIsKeptWithoutLeave() {
    ExportFixture f;
    const QString target = f.path(QStringLiteral("book.mp3"));
    const QString subtitles = f.path(QStringLiteral("book.lrc"));
    // The subtitles exist but the sound file does not. The export has to look at all the files it
    // would write, and name the one in the way.
    QVERIFY(writeFile(subtitles, "old cues"));
    ExportJob job = f.job(fixtureBook(2), target, AudioFormat::Mp3);
    job.output.subtitles = {SubtitleFormat::Lrc};
    const ExportSummary summary = ExportFixture::run(job);
    QCOMPARE(summary.status, ExportSummary::Status::Failed);
    QVERIFY(summary.targetExists);
    QVERIFY2(summary.error.contains(QStringLiteral("уже существует")) && summary.error.contains(subtitles),
             qPrintable(summary.error));
    // The refusal must leave no book.mp3 without its subtitles.
    QCOMPARE(f.entries(), QStringList{QStringLiteral("book.lrc")});
    QCOMPARE(readWholeFile(subtitles), QByteArray("old cues"));
}

void TestExportSafety::folderThatTakesNoFilesIsTold() {
    // Root writes into a folder whatever its mode, but not into a read-only file system.
    ScratchMount readOnly("size=64k", MS_RDONLY);
    QTemporaryDir plain;
    QString folder;
    if (readOnly.mounted()) {
        folder = readOnly.path();
    } else if (geteuid() != 0) {
        folder = plain.path();
        // The folder can be read and entered but not written to.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QSKIP("running as root where no file system can be mounted: no folder refuses root's files");
    }
    ExportFixture f;
    const ExportSummary summary =
        ExportFixture::run(f.job(fixtureBook(2), folder + QStringLiteral("/book.ogg"), AudioFormat::Vorbis));
    // Gives the leave to write back before the checks, because a failed check returns from the
    // function at once.
    QFile::setPermissions(plain.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(summary.status, ExportSummary::Status::Failed);
    // The two set-ups fail for different reasons, and the user is told which: a read-only file
    // system, or a folder without the right to write.
    const QString expected = readOnly.mounted()
                                 ? QStringLiteral("Папка «%1» доступна только для чтения.").arg(folder)
                                 : QStringLiteral("Нет права записи в папку «%1».").arg(folder);
    QCOMPARE(summary.error, expected);
    QCOMPARE(entries(folder), QStringList{});
}

void TestExportSafety::fullDiskIsToldAndLeavesNothing() {
    // A file system with a fixed size can be filled without touching the real disk.
    ScratchMount small("size=256k");
    if (!small.mounted())
        QSKIP("a small file system to fill needs root and leave to mount one");
    const QString kept = small.path() + QStringLiteral("/book.wav");
    QVERIFY(writeFile(kept, QByteArray(1000, 'x')));
    ExportFixture f;
    ExportJob job = f.job(fixtureBook(12), kept);
    // The old file may be replaced, so the failure has to come from the lack of space and not from
    // a refusal to overwrite.
    job.replaceExisting = true;
    const ExportSummary summary = ExportFixture::run(job);
    QCOMPARE(summary.status, ExportSummary::Status::Failed);
    QCOMPARE(summary.error, QStringLiteral("Недостаточно места на диске для файла «%1».").arg(kept));
    QCOMPARE(entries(small.path()), QStringList{QStringLiteral("book.wav")});
    // The old bytes are intact, so the new sound was not written over them in place.
    QCOMPARE(readWholeFile(kept), QByteArray(1000, 'x'));
}

void TestExportSafety::crashBeforeCommitLeavesNothing() {
    QTemporaryDir folder;
    // The crash takes place in a child process, so the test itself lives on to look at the folder.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Dies with the file written but not committed, as a crash would: no destructor runs.
        auto* file = new AtomicOutputFile(folder.filePath(QStringLiteral("book.wav")));
        if (!file->open())
            _exit(2);
        // 3 << 20 is 3145728 bytes, or 3 MiB.
        const QByteArray data(3 << 20, 'x');
        // _exit() ends the child without destructors or exit handlers. Its status tells the parent
        // what happened: 2 when the file did not open, 3 when the write fell short, 0 when all the
        // bytes were taken.
        _exit(file->write(data.constData(), data.size()) == data.size() ? 0 : 3);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this is checked first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Where the file system holds unnamed files nothing is left at all; elsewhere a hidden temporary
    // file, which the next export to the same file clears away.
    const QStringList left = entries(folder.path());
    QVERIFY2(left.isEmpty() || (left.size() == 1 && left.first().startsWith(QStringLiteral(".book.wav."))),
             qPrintable(left.join(u' ')));
    ExportFixture f;
    // The job has no leave to replace files, so whatever the crash left must not be taken for an
    // existing book.wav.
    ExportJob job = f.job(fixtureBook(1), folder.filePath(QStringLiteral("book.wav")));
    QCOMPARE(ExportFixture::run(job).status, ExportSummary::Status::Completed);
    // Just the finished file: a temporary file from the crash, if there was one, is gone.
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("book.wav")});
}

QTEST_MAIN(TestExportSafety)
#include "tst_export_safety.moc"
