// An engine host that hangs, crashes on every request or is given a voice it cannot speak with: the
// real host, really stopped or crashed.
#include "agent_fixture.h"
#include "reading/agent/agent_notices.h"
#include "reading/agent/audio_output.h"

#include <QTest>
#include <csignal>

namespace {

// This plain text aborts the installed engine ("stack smashing detected").
const QString Crashing = QStringLiteral("а . ").repeated(60);
// Hours of speech: the host is still at it whenever the test looks.
const QString Endless = QStringLiteral("слово за словом идёт, ").repeated(100000);

constexpr int WatchdogMs = 2000;

// A sound device that takes nothing while held, then plays at once whatever it is given.
class HeldDevice : public AudioOutput {
public:
    explicit HeldDevice(const bool& held)
        : held_(held) {}
    qint64 freeSamples() override { return held_ ? 0 : 1 << 20; }
    qint64 write(const qint16*, qint64 count) override {
        written_ += count;
        return count;
    }
    qint64 playedSamples() override { return written_; }
    bool failed() const override { return false; }

private:
    const bool& held_;
    qint64 written_ = 0;
};

} // namespace

class TestAgentEngineFaults : public QObject {
    Q_OBJECT
private slots:
    void hungHostIsRestarted_data();
    void hungHostIsRestarted();
    void hostWaitingForTheDeviceIsNotHung();
    void crashesInARowDropTheSpeech();
    void storedVoiceIsCheckedAgainstTheEngine_data();
    void storedVoiceIsCheckedAgainstTheEngine();
};

void TestAgentEngineFaults::hungHostIsRestarted_data() {
    QTest::addColumn<bool>("stopFirst");
    // The request it hung on is passed over, as after a crash; the next one is spoken.
    QTest::newRow("while speaking") << false;
    // Stop and speak used to give silence for good.
    QTest::newRow("stop, then speak") << true;
}

void TestAgentEngineFaults::hungHostIsRestarted() {
    QFETCH(bool, stopFirst);
    AgentFixture f(20.0, AgentOptions::Output::Null,
                   [](AgentOptions& o) { o.engineWatchdogMs = WatchdogMs; });
    f.character->Speak(Endless + QStringLiteral("\\mrk=1\\"));
    f.character->Speak(QStringLiteral("после остановки.\\mrk=2\\"));
    QTRY_VERIFY_WITH_TIMEOUT(f.samples > 22050, 30000);
    const QList<pid_t> hosts = engineHosts();
    QCOMPARE(hosts.size(), 1);
    QCOMPARE(kill(hosts[0], SIGSTOP), 0);

    // What the new host said was heard; the request that the old one hung on was not.
    QList<int> expected{1, 2};
    QList<bool> heard{false, true};
    if (stopFirst) {
        f.character->Stop();
        f.character->Speak(QStringLiteral("снова после остановки.\\mrk=3\\"));
        expected = {3};
        heard = {true};
    }
    const qint64 before = f.samples;
    QVERIFY(f.waitForBookmarks(int(expected.size()), 60000));
    QCOMPARE(f.bookmarks, expected);
    QCOMPARE(f.heard, heard);
    const qint64 spokenAfter =
        f.samplesAtBookmark.last() - (stopFirst ? before : f.samplesAtBookmark.first());
    QVERIFY2(spokenAfter > 5000, qPrintable(QString::number(spokenAfter)));
    QCOMPARE(f.notices, QStringList{AgentNotices::EngineRestarted});
    QVERIFY(f.failures.isEmpty());
    QVERIFY(gone(hosts[0]));
    QCOMPARE(engineHosts().size(), 1);
}

void TestAgentEngineFaults::hostWaitingForTheDeviceIsNotHung() {
    // A device that takes nothing for several watchdog periods: the host, blocked on its writes
    // meanwhile, sends nothing for all that time and still must not be taken for hung.
    bool held = false;
    AgentFixture f(1.0, AgentOptions::Output::System, [&held](AgentOptions& o) {
        o.engineWatchdogMs = 1000;
        o.openSystemOutput = [&held](int) {
            return std::make_unique<HeldDevice>(held);
        };
    });
    // The host is up and answering before the device stops taking anything.
    f.character->Speak(QStringLiteral("да.\\mrk=1\\"));
    QVERIFY(f.waitForBookmarks(1));
    const QList<pid_t> hosts = engineHosts();
    QCOMPARE(hosts.size(), 1);
    held = true;
    f.character->Speak(QStringLiteral("это предложение звучит несколько секунд, пока устройство ждёт, и "
                                      "ещё немного после того.\\mrk=2\\"));
    // Nothing may happen here however long it lasts; four watchdog periods give a wrong watchdog its
    // chance.
    QTest::qWait(4000);
    QCOMPARE(f.bookmarks.size(), 1);
    held = false;
    QVERIFY(f.waitForBookmarks(2));
    QVERIFY(f.samplesAtBookmark[1] - f.samplesAtBookmark[0] > 22050);
    QVERIFY2(f.notices.isEmpty(), qPrintable(f.notices.value(0)));
    QCOMPARE(engineHosts(), hosts);
}

void TestAgentEngineFaults::crashesInARowDropTheSpeech() {
    AgentFixture f(50.0);
    f.character->Speak(Crashing + QStringLiteral("\\mrk=1\\"));
    f.character->Speak(Crashing + QStringLiteral("\\mrk=2\\"));
    f.character->Speak(Crashing + QStringLiteral("\\mrk=3\\"));
    f.character->Speak(QStringLiteral("этого уже не скажут.\\mrk=4\\"));
    QTRY_COMPARE_WITH_TIMEOUT(f.failures, QStringList{AgentNotices::EngineCrashesOnEveryRequest}, 60000);
    // The first two crashes let reading go on, unheard; the third ends it, and what was queued goes.
    QCOMPARE(f.bookmarks, (QList<int>{1, 2}));
    QCOMPARE(f.heard, (QList<bool>{false, false}));
    QCOMPARE(f.notices, QStringList{AgentNotices::EngineRestarted});

    // The next request starts the engine again and counts the crashes anew: one crash there is passed
    // over, as is one after a request spoken in full.
    f.character->Speak(Crashing + QStringLiteral("\\mrk=5\\"));
    f.character->Speak(QStringLiteral("снова слышно.\\mrk=6\\"));
    QVERIFY(f.waitForBookmarks(4));
    f.character->Speak(Crashing + QStringLiteral("\\mrk=7\\"));
    f.character->Speak(QStringLiteral("и дальше.\\mrk=8\\"));
    QVERIFY(f.waitForBookmarks(6));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2, 5, 6, 7, 8}));
    QCOMPARE(f.heard, (QList<bool>{false, false, false, true, false, true}));
    QCOMPARE(f.failures.size(), 1);
}

void TestAgentEngineFaults::storedVoiceIsCheckedAgainstTheEngine_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<bool>("known");
    // As the options window stores it, and as a person writes it.
    QTest::newRow("identifier") << QStringLiteral("zle/ru") << true;
    QTest::newRow("name, other case") << QStringLiteral("russian") << true;
    QTest::newRow("language") << QStringLiteral("ru") << true;
    QTest::newRow("with a variant") << QStringLiteral("ru+f3") << true;
    // Accepted by the engine, which then crashes on every request.
    QTest::newRow("a variant's own file") << QStringLiteral("!v/f3") << false;
    QTest::newRow("variant given as a path") << QStringLiteral("ru+../../voices/!v/f3") << false;
    QTest::newRow("unknown") << QStringLiteral("xx-nonexistent") << false;
}

void TestAgentEngineFaults::storedVoiceIsCheckedAgainstTheEngine() {
    QFETCH(QString, voice);
    QFETCH(bool, known);
    AgentFixture f(50.0, AgentOptions::Output::Null, {}, "[General]\nvoice=" + voice.toUtf8() + "\n");
    for (int i = 1; i <= 3; ++i)
        f.character->Speak(QStringLiteral("голос проверен.\\mrk=%1\\").arg(i));
    QVERIFY(f.waitForBookmarks(3));
    QCOMPARE(f.heard, (QList<bool>{true, true, true}));
    QVERIFY2(f.samplesAtBookmark[0] > 5000, "nothing was said");
    // A refused voice is named once; the default voice speaks, and the engine never crashes.
    QCOMPARE(f.notices, known ? QStringList() : QStringList{AgentNotices::unknownVoice(voice)});
}

QTEST_MAIN(TestAgentEngineFaults)
#include "tst_agent_engine_faults.moc"
