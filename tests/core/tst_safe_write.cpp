/*
 * Exercises writeFileSafely through its visible results on disk. A successful write must leave the
 * exact bytes, the expected mode and no other entry in the folder, while a refused one must throw
 * a RuntimeError that names the path and the cause, and must leave in place what stood there.
 * Every test works in a temporary folder of its own, puts the old content there with writePlain,
 * and only then sets up the obstacle. failureOf turns the exception into a value, so the checks
 * can run after the obstacle is lifted.
 */
#include "core/runtime_error.h"
#include "core/safe_write.h"
#include "support/file_system_faults.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>

namespace {

// The checks inside return from this helper alone: a failure marks the running test as failed, but
// the caller goes on with its next line.
void writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The error writeFileSafely threw, or nothing.
std::optional<RuntimeError> failureOf(const QString& path, const QByteArray& bytes) {
    // Only RuntimeError becomes a value; another exception type would leave this helper and end
    // the test.
    try {
        writeFileSafely(path, bytes);
    } catch (const RuntimeError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// Writing a file whole or not at all, for the user alone.
class TestSafeWrite : public QObject {
    Q_OBJECT
private slots:
    void writes_data();
    void writes();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
    void fullFileSystem();
};

void TestSafeWrite::writes_data() {
    QTest::addColumn<int>("oldMode"); // -1: no file yet
    QTest::addColumn<int>("newMode");

    // Under the mask 022 a file asked for with 0666 would come out as 0644, so 0600 shows that the
    // mode is chosen on purpose and not left to the mask.
    QTest::newRow("new file: the owner's alone") << -1 << 0600;
    QTest::newRow("existing file readable by all keeps its mode") << 0644 << 0644;
    QTest::newRow("existing file for the group keeps its mode") << 0640 << 0640;
}

void TestSafeWrite::writes() {
    QFETCH(int, oldMode);
    QFETCH(int, newMode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clipboard.txt"));
    if (oldMode >= 0) {
        // Far longer than the new text, so a write that failed to cut the old content off would
        // leave a tail and fail the comparison.
        writePlain(path, QByteArray(50000, 'o'));
        // chmod() sets the mode exactly, whereas a mode given at creation is first reduced by the
        // umask.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
    }
    const ScopedUmask umask(022);
    const QByteArray text = QStringLiteral("Вставленный текст.\r\n").toUtf8();
    writeFileSafely(path, text);
    QCOMPARE(readWholeFile(path), text);
    QCOMPARE(modeOf(path), newMode);
    // Hidden entries are listed too, so a temporary file with a leading dot would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Clipboard.txt"});
}

void TestSafeWrite::failureKeepsTheOldFile_data() {
    QTest::addColumn<QString>("setUp"); // what stands in the way of the write
    QTest::addColumn<int>("size");      // bytes to write
    QTest::addColumn<QString>("cause"); // the words the message must hold

    // A write this short stays in QSaveFile's buffer until commit(), which then reports success though
    // the final write failed, and the old file was replaced by an empty one.
    QTest::newRow("full, short text") << "limit" << 100 << "файл больше допустимого размера";
    QTest::newRow("full, long text") << "limit" << 100000 << "файл больше допустимого размера";
    QTest::newRow("a folder in the file's place") << "folder" << 100 << "на месте файла находится папка";
    // Here the parent exists but is a regular file; in the next row it does not exist at all. The
    // two must give different causes.
    QTest::newRow("path under a regular file") << "under file" << 100 << "часть пути не является папкой";
    QTest::newRow("no such folder") << "no folder" << 100 << "папка не существует";
}

void TestSafeWrite::failureKeepsTheOldFile() {
    QFETCH(QString, setUp);
    QFETCH(int, size);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QByteArray older = QStringLiteral("старая копия").toUtf8();
    QString path = dir.filePath(QStringLiteral("Clipboard.txt"));
    if (setUp == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (setUp == QStringLiteral("under file")) {
        writePlain(dir.filePath(QStringLiteral("file")), older);
        path = dir.filePath(QStringLiteral("file/Clipboard.txt"));
    } else if (setUp == QStringLiteral("no folder")) {
        path = dir.filePath(QStringLiteral("gone/Clipboard.txt"));
    } else {
        // The old copy takes 23 bytes in UTF-8, more than the limit of 10 set below, so it has to
        // be written before the limit is in force.
        writePlain(path, older);
    }

    // Declared outside the block so that it outlives the limit, which ends with the block, before
    // the checks read files or print messages.
    std::optional<RuntimeError> failure;
    {
        std::optional<FileSizeLimit> limit;
        if (setUp == QStringLiteral("limit"))
            limit.emplace(10);
        failure = failureOf(path, QByteArray(size, 'n'));
    }
    QVERIFY(failure);
    QCOMPARE(failure->number(), int(RuntimeError::PathFileAccess));
    QVERIFY2(failure->description().contains(path), qPrintable(failure->description()));
    QVERIFY2(failure->description().contains(cause), qPrintable(failure->description()));

    if (setUp == QStringLiteral("limit"))
        QCOMPARE(readWholeFile(path), older);
    else if (setUp == QStringLiteral("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else if (setUp == QStringLiteral("under file"))
        QCOMPARE(readWholeFile(dir.filePath(QStringLiteral("file"))), older);
    // Nothing half-written is left beside it.
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The "no folder" case puts nothing into the temporary folder and must find it empty. The
    // others put exactly one entry there: the old file, the folder in its place, or the regular
    // file used as a parent.
    QCOMPARE(left.size(), setUp == QStringLiteral("no folder") ? 0 : 1);
}

void TestSafeWrite::fullFileSystem() {
    QTemporaryDir dir;
    const SmallFileSystem disk(dir.path(), 64);
    if (!disk.mounted())
        QSKIP("no file system can be mounted here; the file size limit above makes the same failure");
    const QString path = dir.filePath(QStringLiteral("Clipboard.txt"));
    const QByteArray older = QStringLiteral("старая копия").toUtf8();
    writePlain(path, older);
    // The disk is filled after the old copy is written, which needs room itself.
    QVERIFY(disk.fill());

    const std::optional<RuntimeError> failure = failureOf(path, QByteArray(3000, 'n'));
    QVERIFY(failure);
    // The same words that systemErrorText gives for ENOSPC.
    QVERIFY2(failure->description().contains(QStringLiteral("на диске нет места")),
             qPrintable(failure->description()));
    QCOMPARE(readWholeFile(path), older);
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safe_write.moc"
