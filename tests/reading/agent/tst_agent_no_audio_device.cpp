#include "agent_fixture.h"
#include "core/program_module.h"
#include "reading/agent/agent_notices.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The system output with no sound server to talk to, or without the module that holds it: the agent
// says so once and reads on at real-time pace.
class TestAgentNoAudioDevice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fallsBackToRealTimeSilence_data();
    void fallsBackToRealTimeSilence();
};

void TestAgentNoAudioDevice::initTestCase() {
    // Before the first use of the multimedia backend: no server at this address.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vocalibrum-test");
}

void TestAgentNoAudioDevice::fallsBackToRealTimeSilence_data() {
    QTest::addColumn<bool>("moduleMissing");
    QTest::newRow("no sound server") << false;
    QTest::newRow("no sound output module") << true;
}

void TestAgentNoAudioDevice::fallsBackToRealTimeSilence() {
    QFETCH(bool, moduleMissing);
    const QTemporaryDir noModules;
    if (moduleMissing)
        ProgramModule::setFolder(noModules.path());
    const auto restore = qScopeGuard([] { ProgramModule::setFolder(QString()); });
    AgentFixture f(50.0, AgentOptions::Output::System);
    QElapsedTimer clock;
    clock.start();
    f.character->Speak(QStringLiteral("нет звука.\\mrk=1\\"));
    f.character->Speak(QStringLiteral("и снова нет.\\mrk=2\\"));
    QVERIFY(f.waitForBookmarks(2));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2}));
    QCOMPARE(f.notices, QStringList{AgentNotices::NoAudioDevice});
    // Real time, not the fast pace asked for the null output.
    const double audio = f.samplesAtBookmark[0] / 22050.0;
    QVERIFY2(clock.elapsed() / 1000.0 > 0.7 * audio, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestAgentNoAudioDevice)
#include "tst_agent_no_audio_device.moc"
