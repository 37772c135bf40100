// An engine host started before the engine: taken by the engine's first start of the same program, and
// ended, never left running, when nothing takes it.
#include "agent_fixture.h"
#include "reading/agent/engine_host_in_advance.h"
#include "reading/agent/engine_process.h"

#include <QTemporaryDir>
#include <QTest>
#include <poll.h>
#include <unistd.h>

namespace {

QString hostProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vocalibrum-speech");
}

} // namespace

class TestEngineHostInAdvance : public QObject {
    Q_OBJECT
private slots:
    void takenByTheFirstStart();
    void endedWhenNotTaken_data();
    void endedWhenNotTaken();
    void hostHoldsNoOtherDescriptor();
    void hostRunsInItsOwnFolder();
};

void TestEngineHostInAdvance::takenByTheFirstStart() {
    auto inAdvance =
        std::make_shared<EngineHostInAdvance>(hostProgram(), EngineProcess::kDefaultSocketBuffer);
    const qint64 pid = inAdvance->pid();
    QVERIFY(pid > 0);
    AgentFixture fixture(20.0, AgentOptions::Output::Null, [&](AgentOptions& options) {
        options.engineHostPath = hostProgram();
        options.hostInAdvance = inAdvance;
    });
    fixture.character->Show();
    QCOMPARE(inAdvance->pid(), -1);
    QCOMPARE(engineHosts(), QList<pid_t>{pid_t(pid)});
    QVERIFY(fixture.samplesFor(QStringLiteral("Доброе утро.")) > 0);
    QCOMPARE(engineHosts(), QList<pid_t>{pid_t(pid)});
}

void TestEngineHostInAdvance::endedWhenNotTaken_data() {
    QTest::addColumn<bool>("engineOfAnotherProgram");
    // The startup ended before its engine started.
    QTest::newRow("engine never started") << false;
    QTest::newRow("engine of another program") << true;
}

void TestEngineHostInAdvance::endedWhenNotTaken() {
    QFETCH(bool, engineOfAnotherProgram);
    QTemporaryDir folder;
    const QString another = folder.filePath(QStringLiteral("vocalibrum-speech"));
    QVERIFY(QFile::link(hostProgram(), another));
    auto inAdvance =
        std::make_shared<EngineHostInAdvance>(hostProgram(), EngineProcess::kDefaultSocketBuffer);
    const qint64 pid = inAdvance->pid();
    QVERIFY(pid > 0);
    {
        AgentFixture fixture(20.0, AgentOptions::Output::Null, [&](AgentOptions& options) {
            options.engineHostPath = another;
            options.hostInAdvance = inAdvance;
        });
        if (engineOfAnotherProgram) {
            QVERIFY(fixture.samplesFor(QStringLiteral("Доброе утро.")) > 0);
            QCOMPARE(inAdvance->pid(), pid);
            QCOMPARE(engineHosts().size(), 2);
        }
    }
    QVERIFY(!gone(pid_t(pid)));
    inAdvance.reset();
    QVERIFY(gone(pid_t(pid)));
    QVERIFY(engineHosts().isEmpty());
}

// A pipe another thread has just made for a child of its own is not close-on-exec yet: a host that kept
// its writing end kept the reader from ever seeing the pipe's end (the session bus library, starting a
// bus, hung the window's start so).
void TestEngineHostInAdvance::hostHoldsNoOtherDescriptor() {
    int pipe[2];
    QCOMPARE(::pipe(pipe), 0);
    std::optional<SpawnedEngineHost> host =
        spawnEngineHost(hostProgram(), EngineProcess::kDefaultSocketBuffer);
    QVERIFY(host);
    close(pipe[1]);
    pollfd reader{pipe[0], POLLIN, 0};
    const int ready = poll(&reader, 1, 20000);
    char byte = 0;
    const ssize_t got = ready == 1 ? read(pipe[0], &byte, 1) : -1;
    close(pipe[0]);
    endEngineHost(*host);
    QCOMPARE(ready, 1);
    QCOMPARE(got, ssize_t(0));
}

// Started before the program moves to its own folder, a host would otherwise hold the folder the
// program was started in.
void TestEngineHostInAdvance::hostRunsInItsOwnFolder() {
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    EngineHostInAdvance inAdvance(hostProgram(), EngineProcess::kDefaultSocketBuffer);
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(inAdvance.pid() > 0);
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(inAdvance.pid())).canonicalFilePath(),
             QFileInfo(QFileInfo(hostProgram()).absolutePath()).canonicalFilePath());
}

QTEST_MAIN(TestEngineHostInAdvance)
#include "tst_engine_host_in_advance.moc"
