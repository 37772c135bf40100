// Reading a whole file: room for what it holds, read to its end whatever size it was measured at.

#include "core/runtime_error.h"
#include "document/regular_file_reading.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("текст.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The address space the process holds, in bytes.
qint64 addressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return -1;
}

// While one lives, the process may take only a little more address space than it holds.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = rlim_t(addressSpace() + headroom);
        set_ = addressSpace() > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() {
        if (set_)
            setrlimit(RLIMIT_AS, &saved_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool active() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

} // namespace

class TestRegularFileReading : public QObject {
    Q_OBJECT

private slots:
    void readsToTheEndWhateverTheMeasuredSize_data();
    void readsToTheEndWhateverTheMeasuredSize();
    void fileThatReportsNoSizeIsReadWhole();
    void roomIsTakenForWhatTheFileHolds();
};

void TestRegularFileReading::readsToTheEndWhateverTheMeasuredSize_data() {
    QTest::addColumn<int>("size");     // what the file holds
    QTest::addColumn<int>("measured"); // what it held when measured
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<bool>("fits");

    QTest::newRow("as measured") << 1000 << 1000 << 4096 << true;
    QTest::newRow("grown") << 1000 << 10 << 4096 << true;
    QTest::newRow("grown from nothing, by several times the first room") << 300000 << 0 << 1000000 << true;
    QTest::newRow("shrunk") << 1000 << 3000 << 4096 << true;
    QTest::newRow("shrunk to nothing") << 0 << 3000 << 4096 << true;
    QTest::newRow("grown to the limit") << 4096 << 100 << 4096 << true;
    QTest::newRow("grown past the limit") << 4097 << 100 << 4096 << false;
    QTest::newRow("measured past the limit, holding less") << 100 << 9000 << 4096 << true;
}

void TestRegularFileReading::readsToTheEndWhateverTheMeasuredSize() {
    QFETCH(int, size);
    QFETCH(int, measured);
    QFETCH(int, maxSize);
    QFETCH(bool, fits);
    QTemporaryDir dir;
    const QByteArray content = patterned(size);
    const QString path = writeFile(dir, content);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });

    int error = 0;
    QByteArray bytes;
    try {
        const FileBytes file = readToEnd(fd, measured, maxSize, path);
        bytes = file.bytes();
        bytes.detach(); // a copy of its own, before the file's bytes go
    } catch (const RuntimeError& failure) {
        error = failure.number();
        QVERIFY2(failure.description().contains(path), qPrintable(failure.description()));
    }
    if (fits) {
        QCOMPARE(error, 0);
        QCOMPARE(bytes, content);
    } else {
        QCOMPARE(error, int(RuntimeError::PathFileAccess));
    }
}

void TestRegularFileReading::fileThatReportsNoSizeIsReadWhole() {
    // The kernel's status files are regular files of size 0 that hold text.
    const FileBytes file = readRegularFile(QStringLiteral("/proc/self/status"), 1024 * 1024);
    const QByteArray bytes = file.bytes();
    QVERIFY2(bytes.startsWith("Name:"), bytes.left(40).constData());
    QVERIFY(bytes.contains("\nPid:"));
}

void TestRegularFileReading::roomIsTakenForWhatTheFileHolds() {
    // A small file is read with far less room than the largest file allowed: asking for that much, as
    // if every file were that large, fails where address space is scarce.
    QTemporaryDir dir;
    const QByteArray content = patterned(1024 * 1024);
    const QString path = writeFile(dir, content);
    const qint64 maxSize = 256 * 1024 * 1024;
    bool read = false;
    bool outOfMemory = false;
    {
        const AddressSpaceLimit limit(64 * 1024 * 1024);
        QVERIFY(limit.active());
        try {
            const FileBytes file = readRegularFile(path, maxSize);
            read = file.view() == QByteArrayView(content);
        } catch (const RuntimeError&) {
            outOfMemory = true;
        }
    }
    QVERIFY(!outOfMemory);
    QVERIFY(read);
}

QTEST_GUILESS_MAIN(TestRegularFileReading)
#include "tst_regular_file_reading.moc"
