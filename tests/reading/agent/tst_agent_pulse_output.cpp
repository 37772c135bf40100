#include "agent_fixture.h"

#include <QProcess>
#include <QTest>

// Playing through the real audio output, against the PulseAudio server with a null sink that the test
// command starts.
class TestAgentPulseOutput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bookmarkArrivesAfterTheAudioIsPlayed();
    void pausedStreamGoesOn();
};

void TestAgentPulseOutput::initTestCase() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        QSKIP("no PulseAudio server answers (pactl info failed); scripts/test starts one with a null sink");
}

void TestAgentPulseOutput::bookmarkArrivesAfterTheAudioIsPlayed() {
    AgentFixture f(1.0, AgentOptions::Output::System);
    // Showing the character opens the output. The test server's new streams start playing only about
    // two seconds after they are created; the agent keeps its stream open, so this is paid once.
    f.character->Show();
    QTest::qWait(3000);
    QElapsedTimer clock;
    clock.start();
    f.character->Speak(QStringLiteral("\\Spd=70\\\\Pit=80\\привет, как у вас дела сегодня.\\mrk=1\\"));
    QVERIFY(f.waitForBookmarks(1, 20000));
    const double elapsed = clock.elapsed() / 1000.0;
    // What had been handed over at the mark: the voice, plus at most the device buffer.
    const double audio = f.samplesAtBookmark[0] / 22050.0;
    qInfo("audio %.2f s, bookmark after %.2f s", audio, elapsed);
    QVERIFY2(f.notices.isEmpty(), qPrintable(f.notices.value(0)));
    QVERIFY(audio > 1.0);
    QVERIFY2(elapsed > 0.7 * audio && elapsed < 2.0 * audio, qPrintable(QString::number(elapsed)));

    // The output stays open: a second request plays as well.
    f.character->Speak(QStringLiteral("ещё раз.\\mrk=2\\"));
    QVERIFY(f.waitForBookmarks(2, 20000));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2}));
}

void TestAgentPulseOutput::pausedStreamGoesOn() {
    const QString text = QStringLiteral(
        "\\Spd=70\\\\Pit=80\\первое предложение звучит достаточно долго, чтобы его прервать на "
        "середине.\\mrk=1\\");
    AgentFixture reference;
    reference.character->Speak(text);
    QVERIFY(reference.waitForBookmarks(1));

    AgentFixture f(1.0, AgentOptions::Output::System);
    f.character->Show();
    f.character->Speak(text);
    QVERIFY(QTest::qWaitFor([&] { return f.samples > 22050; }, 20000));
    f.character->pause();
    const qint64 handedAtPause = f.samples;
    // The stream is held by the sound server; nothing more is handed to it, no mark comes.
    QTest::qWait(2000);
    QCOMPARE(f.samples, handedAtPause);
    QVERIFY(f.bookmarks.isEmpty());
    QElapsedTimer clock;
    clock.start();
    f.character->resume();
    QVERIFY(f.waitForBookmarks(1, 20000));
    QVERIFY2(f.notices.isEmpty(), qPrintable(f.notices.value(0)));
    // What had not been handed at the pause took its time to play after it (the device buffer aside),
    // and every sample was handed once.
    const double rest = (f.samplesAtBookmark[0] - handedAtPause) / 22050.0 - 0.25;
    QVERIFY2(clock.elapsed() / 1000.0 > 0.7 * rest, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(f.samples, reference.samples, 20000);
}

QTEST_MAIN(TestAgentPulseOutput)
#include "tst_agent_pulse_output.moc"
