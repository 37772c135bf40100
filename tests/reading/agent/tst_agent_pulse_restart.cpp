// The real audio output against a PulseAudio server of the test's own, which it stops and starts again
// (a sound server restart): speech falls back to silence and, once the server is back, is heard again
// from a following request on.
#include "agent_fixture.h"
#include "reading/agent/agent_notices.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PrivateSoundServer {
public:
    PrivateSoundServer() {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env_.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.path() + QStringLiteral("/pulse"));
        env_.remove(QStringLiteral("PULSE_SERVER"));
    }
    ~PrivateSoundServer() { stop(); }

    // Before the first use of the multimedia backend: this process talks to this server only.
    void becomeDefault() const {
        for (const QString& name : {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("PULSE_RUNTIME_PATH")})
            qputenv(name.toLocal8Bit(), env_.value(name).toLocal8Bit());
        qunsetenv("PULSE_SERVER");
    }
    bool start() {
        run(QStringLiteral("pulseaudio"),
            {QStringLiteral("-D"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=false"),
             QStringLiteral("-n"), QStringLiteral("--load=module-null-sink sink_name=test"),
             QStringLiteral("--load=module-native-protocol-unix")});
        return QTest::qWaitFor([this] { return answers(); }, 20000);
    }
    bool stop() {
        run(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
        // Gone, not only silent: while the old server is still ending, a new one refuses to start.
        return QTest::qWaitFor([this] { return !answers() && !running(); }, 20000);
    }
    bool running() { return run(QStringLiteral("pulseaudio"), {QStringLiteral("--check")}) == 0; }
    bool answers() { return run(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0; }

private:
    int run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
};

} // namespace

class TestAgentPulseRestart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void soundComesBackAfterAServerRestart();

private:
    PrivateSoundServer server_;
};

void TestAgentPulseRestart::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        QSKIP("PulseAudio is not installed (scripts/setup installs it)");
    server_.becomeDefault();
    QVERIFY(server_.start());
}

void TestAgentPulseRestart::soundComesBackAfterAServerRestart() {
    using namespace AgentNotices;
    AgentFixture f(1.0, AgentOptions::Output::System);
    int mark = 0;
    auto speak = [&](const QString& text) {
        f.character->Speak(text + QStringLiteral("\\mrk=%1\\").arg(++mark));
        return f.waitForBookmarks(mark, 60000);
    };
    QVERIFY(speak(QStringLiteral("звук есть.")));
    QVERIFY2(f.notices.isEmpty(), qPrintable(f.notices.value(0)));
    QCOMPARE(f.heard.last(), true);

    QVERIFY(server_.stop());
    // The device fails under the request that is playing, or under the next one.
    QVERIFY(QTest::qWaitFor(
        [&] { return !speak(QStringLiteral("сервер остановлен.")) || f.notices.contains(NoAudioDevice); },
        60000));
    QCOMPARE(f.notices, QStringList{NoAudioDevice});
    QCOMPARE(f.heard.last(), false);

    QVERIFY(server_.start());
    // The sound library reconnects in its own time; each request tries the device again.
    QVERIFY(QTest::qWaitFor(
        [&] { return !speak(QStringLiteral("сервер снова работает.")) || f.notices.size() > 1; }, 60000));
    QCOMPARE(f.notices, (QStringList{NoAudioDevice, SoundRestored}));
    QVERIFY(speak(QStringLiteral("и звук слышен.")));
    QCOMPARE(f.heard.last(), true);
}

QTEST_MAIN(TestAgentPulseRestart)
#include "tst_agent_pulse_restart.moc"
