#include "agent_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Resident memory of a process in kB, from /proc/<pid>/status.
qint64 residentKb(const QString& pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The engine host and any other child of this process.
qint64 childrenResidentKb() {
    qint64 total = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (!pid.trimmed().isEmpty())
                total += residentKb(QString::fromLatin1(pid.trimmed()));
        }
    }
    return total;
}

} // namespace

// A huge request (a last chunk with no sentence end) is synthesised only as fast as it is played.
class TestAgentMemory : public QObject {
    Q_OBJECT
private slots:
    void hugeRequestKeepsMemoryBounded();
};

void TestAgentMemory::hugeRequestKeepsMemoryBounded() {
    AgentFixture f(50.0);
    f.character->Show();
    QTest::qWait(200);
    const qint64 ownBefore = residentKb(QStringLiteral("self"));
    const qint64 hostBefore = childrenResidentKb();

    // About 3.3 million characters with no full stop: hours of speech.
    f.character->Speak(QStringLiteral("слово за словом идёт, ").repeated(150000) +
                       QStringLiteral("\\mrk=2\\"));
    qint64 ownPeak = 0;
    qint64 hostPeak = 0;
    qint64 ownSettled = 0;
    qint64 hostSettled = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 6000) {
        QTest::qWait(100);
        ownPeak = qMax(ownPeak, residentKb(QStringLiteral("self")));
        hostPeak = qMax(hostPeak, childrenResidentKb());
        if (!ownSettled && clock.elapsed() >= 1000) {
            // By now the request's text has been copied where it goes; from here on only queued
            // audio could grow.
            ownSettled = ownPeak;
            hostSettled = hostPeak;
        }
    }
    // Still reading, and far more speech has been played than the queue holds (at this pace minutes
    // of it; less on a loaded machine, where synthesis is slower).
    QVERIFY(f.bookmarks.isEmpty());
    QVERIFY2(f.samples > 22050 * 20, qPrintable(QString::number(f.samples)));
    qInfo("growth: agent %lld MB (%lld MB after the first second), engine host %lld MB (%lld MB)",
          (ownPeak - ownBefore) / 1024, (ownPeak - ownSettled) / 1024, (hostPeak - hostBefore) / 1024,
          (hostPeak - hostSettled) / 1024);
    QVERIFY2((ownPeak - ownBefore) / 1024 < 100, "the agent's memory grew without bound");
    QVERIFY2((hostPeak - hostBefore) / 1024 < 100, "the engine host's memory grew without bound");
    // Reading samples faster than they are played shows as steady growth well before 100 MB.
    QVERIFY2((ownPeak - ownSettled) / 1024 < 12, "the agent kept queueing samples");
    QVERIFY2((hostPeak - hostSettled) / 1024 < 12, "the engine host kept queueing samples");

    f.character->Stop();
}

QTEST_MAIN(TestAgentMemory)
#include "tst_agent_memory.moc"
