#include "agent_fixture.h"
#include "core/runtime_error.h"
#include "reading/agent/agent_notices.h"

#include <QSignalSpy>
#include <QTest>

// Speaking through the real engine host, heard by the null output.
class TestAgentSpeech : public QObject {
    Q_OBJECT
private slots:
    void requestSoundsThenBookmarks();
    void bookmarksComeInCallOrder();
    void bookmarkComesBeforeTheClosingPause();
    void stopDropsCurrentAndQueuedBookmarks();
    void stopAbandonsTheSynthesisUnderWay();
    void controlCharacterDoesNotReachTheEngine();
    void engineCrashStillBookmarksAndReadingGoesOn();
    void missingEngineHostFailsTheCall();
};

void TestAgentSpeech::requestSoundsThenBookmarks() {
    AgentFixture f;
    QSignalSpy accepted(f.character, &AgentCharacter::requestAccepted);
    const QString request = QStringLiteral("\\Spd=70\\\\Pit=80\\привет, как у вас дела.\\mrk=1\\");
    f.character->Speak(request);
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), request);
    QVERIFY(f.bookmarks.isEmpty());

    QVERIFY(f.waitForBookmarks(1));
    QCOMPARE(f.bookmarks, QList<int>{1});
    // About a second of speech at 22050 Hz came before the mark.
    QVERIFY2(f.samplesAtBookmark[0] > 15000, qPrintable(QString::number(f.samplesAtBookmark[0])));
    QVERIFY(f.energy > 0);
}

void TestAgentSpeech::bookmarksComeInCallOrder() {
    AgentFixture f;
    // The first request is the longer one: a later, shorter request must still wait its turn.
    f.character->Speak(QStringLiteral("первое предложение немного длиннее второго.\\mrk=1\\"));
    f.character->Speak(QStringLiteral("второе.\\mrk=2\\"));
    f.character->Speak(QStringLiteral("\\mrk=3\\"));
    QVERIFY(f.waitForBookmarks(3));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2, 3}));
}

void TestAgentSpeech::bookmarkComesBeforeTheClosingPause() {
    // At real-time pace the device buffer is small, so what has been handed over at the mark shows
    // where the mark was placed: after the voice, before the sentence's closing pause.
    AgentFixture f(1.0);
    f.character->Speak(QStringLiteral("да.\\mrk=1\\"));
    QVERIFY(f.waitForBookmarks(1));
    const qint64 atMark = f.samplesAtBookmark[0];
    QTest::qWait(800);
    const qint64 total = f.samples;
    // The closing pause is about a third of a second (over 7000 samples); the buffer holds 120 ms.
    QVERIFY2(total - atMark > 3000, qPrintable(QStringLiteral("%1 of %2").arg(atMark).arg(total)));
}

void TestAgentSpeech::stopDropsCurrentAndQueuedBookmarks() {
    AgentFixture f(5.0);
    f.character->Speak(
        QStringLiteral("это длинное предложение, которое не успеет дочитаться до конца, потому что "
                       "его остановят почти сразу после начала.\\mrk=1\\"));
    f.character->Speak(QStringLiteral("второе.\\mrk=2\\"));
    QVERIFY(QTest::qWaitFor([&] { return f.samples > 2000; }, 10000));
    f.character->Stop();
    QTest::qWait(1500);
    QVERIFY2(f.bookmarks.isEmpty(), qPrintable(QString::number(f.bookmarks.value(0))));

    // Speaking right after a stop works, and only the new request's bookmark comes.
    f.character->Speak(QStringLiteral("снова.\\mrk=3\\"));
    QVERIFY(f.waitForBookmarks(1, 10000));
    QTest::qWait(300);
    QCOMPARE(f.bookmarks, QList<int>{3});
}

void TestAgentSpeech::stopAbandonsTheSynthesisUnderWay() {
    // Hours of speech without a full stop: unless the engine abandons it, nothing after it is heard.
    AgentFixture f(20.0);
    f.character->Speak(QStringLiteral("слово за словом идёт, ").repeated(100000) +
                       QStringLiteral("\\mrk=1\\"));
    QVERIFY(QTest::qWaitFor([&] { return f.samples > 22050 * 5; }, 10000));
    f.character->Stop();
    QElapsedTimer clock;
    clock.start();
    f.character->Speak(QStringLiteral("сразу.\\mrk=2\\"));
    QVERIFY(f.waitForBookmarks(1, 10000));
    QCOMPARE(f.bookmarks, QList<int>{2});
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestAgentSpeech::controlCharacterDoesNotReachTheEngine() {
    // U+0001 followed by "400S" would be an engine command setting a much higher speed (about a third
    // of the samples); with the control character made a space, the text sounds like the one with a
    // space (the engine differs by a few samples from one call to the next).
    AgentFixture f(50.0);
    const QString text = QStringLiteral("400Sпривет, как у вас дела сегодня.");
    const qint64 withSpace = f.samplesFor(QStringLiteral(" ") + text);
    const qint64 withControl = f.samplesFor(QChar(0x01) + text);
    QVERIFY(withSpace > 0);
    QVERIFY2(qAbs(withControl - withSpace) < withSpace / 50,
             qPrintable(QStringLiteral("%1 against %2").arg(withControl).arg(withSpace)));
}

void TestAgentSpeech::engineCrashStillBookmarksAndReadingGoesOn() {
    AgentFixture f(50.0);
    // This plain text aborts the installed engine ("stack smashing detected").
    const QString crashing = QStringLiteral("а . ").repeated(60);
    f.character->Speak(crashing + QStringLiteral("\\mrk=1\\"));
    // Queued behind the crash: sent again to the restarted engine.
    f.character->Speak(QStringLiteral("после сбоя.\\mrk=2\\"));
    QVERIFY(f.waitForBookmarks(2));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2}));
    QVERIFY2(f.samplesAtBookmark[1] - f.samplesAtBookmark[0] > 5000,
             "the request after the crash was not spoken");

    // A second crash restarts the engine again without telling the user twice.
    f.character->Speak(crashing + QStringLiteral("\\mrk=3\\"));
    QVERIFY(f.waitForBookmarks(3));
    const qint64 before = f.samples;
    f.character->Speak(QStringLiteral("читаем дальше.\\mrk=4\\"));
    QVERIFY(f.waitForBookmarks(4));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2, 3, 4}));
    QVERIFY(f.samples - before > 5000);
    QCOMPARE(f.notices, QStringList{AgentNotices::EngineRestarted});
}

void TestAgentSpeech::missingEngineHostFailsTheCall() {
    TemporaryConfig config;
    AgentOptions options;
    options.output = AgentOptions::Output::Null;
    options.engineHostPath = config.path() + QStringLiteral("/no-such-host");
    options.settingsFile = config.path() + QStringLiteral("/agent.ini");
    Agent agent(options);
    agent.Characters().Load(QStringLiteral("c"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
    AgentCharacter* character = agent.Characters().item(QStringLiteral("c"));
    for (auto call : {+[](AgentCharacter* c) { c->Show(); },
                      +[](AgentCharacter* c) {
                          c->Speak(QStringLiteral("да"));
                      }}) {
        try {
            call(character);
            QFAIL("no error");
        } catch (const RuntimeError& error) {
            QCOMPARE(error.number(), int(RuntimeError::FileNotFound));
            QVERIFY(error.description().contains(options.engineHostPath));
        }
    }
}

QTEST_MAIN(TestAgentSpeech)
#include "tst_agent_speech.moc"
