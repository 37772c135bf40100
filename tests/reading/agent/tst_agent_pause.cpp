// Pausing speech: the sound halts at once and goes on from the very sample, however long the pause;
// stopping a paused agent drops what it held; a device that failed during a pause is opened again and
// given what the old one had not played.
#include "agent_fixture.h"
#include "reading/agent/audio_output.h"
#include "reading/agent/null_audio_output.h"

#include <QTest>
#include <vector>

namespace {

using Samples = std::vector<qint16>;

void append(Samples& to, const qint16* samples, qint64 count) {
    to.insert(to.end(), samples, samples + count);
}

// An agent on the null output that keeps every sample handed to the output and every sample played.
struct RecordingAgent {
    explicit RecordingAgent(double pace = 4.0)
        : pace_(pace)
        , f(pace, AgentOptions::Output::Null, [this](AgentOptions& options) {
            const auto count = options.sampleTap;
            options.sampleTap = [this, count](const qint16* samples, qint64 n) {
                count(samples, n);
                append(handed, samples, n);
            };
            options.playedTap = [this](const qint16* samples, qint64 n) {
                append(played, samples, n);
            };
        }) {}

    // Speaks both requests and waits until all of their sound has been played; pausing at the given
    // numbers of played samples (each pause lasting holdMs) on the way.
    bool speakAndPause(const QList<qint64>& pauseAt, int holdMs) {
        f.character->Speak(First);
        f.character->Speak(Second);
        for (qint64 at : pauseAt) {
            if (!QTest::qWaitFor([&] { return qint64(played.size()) >= at; }, 30000))
                return false;
            f.character->pause();
            const size_t handedAtPause = handed.size(), playedAtPause = played.size();
            const qsizetype bookmarksAtPause = f.bookmarks.size();
            // The whole of what is left would have played many times over meanwhile.
            QTest::qWait(holdMs);
            if (handed.size() != handedAtPause || played.size() != playedAtPause ||
                f.bookmarks.size() != bookmarksAtPause || !f.character->paused()) {
                qWarning("sound went on during the pause: %zu handed, %zu played", handed.size(),
                         played.size());
                return false;
            }
            pausedOnce = true;
            QElapsedTimer clock;
            clock.start();
            f.character->resume();
            // Going on, the output plays at its pace from the sample where it halted: what it held is
            // not let out at once as if it had been playing all along.
            const double mayPlay = (clock.nsecsElapsed() / 1e6 + 1) * 22.05 * pace_ + 100;
            if (double(played.size() - playedAtPause) > mayPlay) {
                qWarning("%zu samples played at once on resuming", played.size() - playedAtPause);
                return false;
            }
        }
        return f.waitForBookmarks(2);
    }

    // What has been played so far was played as it was made. (The closing pause after the last mark
    // may still be in the device: the output plays it as it is asked how far it has come.)
    bool playedAsHanded() const {
        return played.size() <= handed.size() && std::equal(played.begin(), played.end(), handed.begin());
    }

    static inline const QString First = QStringLiteral(
        "\\Spd=70\\\\Pit=80\\первое предложение звучит достаточно долго, чтобы его прервать.\\mrk=1\\");
    static inline const QString Second = QStringLiteral("и второе, покороче.\\mrk=2\\");

    double pace_;
    AgentFixture f;
    Samples handed;
    Samples played;
    bool pausedOnce = false;
};

// A device at the edge of the system, playing at a fast pace, that breaks when the test says so.
struct Device {
    bool broken = false;
    int opened = 0;
    Samples played;
};

class DeviceOutput : public AudioOutput {
public:
    DeviceOutput(Device& device, int sampleRate)
        : device_(device)
        , pace_(sampleRate, 4.0, [this](const qint16* samples, qint64 count) {
            if (!device_.broken)
                append(device_.played, samples, count);
        }) {}
    qint64 freeSamples() override { return pace_.freeSamples(); }
    qint64 write(const qint16* samples, qint64 count) override { return pace_.write(samples, count); }
    qint64 playedSamples() override { return pace_.playedSamples(); }
    bool failed() const override { return device_.broken; }
    void suspend() override { pace_.suspend(); }
    void resume() override { pace_.resume(); }

private:
    Device& device_;
    NullAudioOutput pace_;
};

} // namespace

class TestAgentPause : public QObject {
    Q_OBJECT
private slots:
    void pausesKeepEverySample_data();
    void pausesKeepEverySample();
    void stopWhilePausedDropsWhatWasHeld();
    void deviceThatFailedDuringThePauseIsOpenedAgain();
};

void TestAgentPause::pausesKeepEverySample_data() {
    QTest::addColumn<QList<qint64>>("pauseAt");
    QTest::newRow("once, mid-word") << QList<qint64>{30011};
    QTest::newRow("at the very start") << QList<qint64>{1};
    QTest::newRow("three times, once in the second request") << QList<qint64>{12000, 12001, 60000, 99000};
}

void TestAgentPause::pausesKeepEverySample() {
    QFETCH(QList<qint64>, pauseAt);
    RecordingAgent reference;
    QVERIFY(reference.speakAndPause({}, 0));

    RecordingAgent paused;
    QVERIFY(paused.speakAndPause(pauseAt, 700));
    QVERIFY(paused.pausedOnce);
    // What was played is what the engine made, sample for sample: nothing lost or doubled at a pause,
    // nothing made again.
    QVERIFY(paused.playedAsHanded());
    QCOMPARE(paused.handed.size(), reference.handed.size());
    QVERIFY(paused.handed == reference.handed);
    QCOMPARE(paused.f.bookmarks, (QList<int>{1, 2}));
    QVERIFY(!paused.f.character->paused());
}

void TestAgentPause::stopWhilePausedDropsWhatWasHeld() {
    RecordingAgent agent;
    agent.f.character->Speak(RecordingAgent::First);
    QVERIFY(QTest::qWaitFor([&] { return agent.played.size() > 20000; }, 30000));
    agent.f.character->pause();
    const size_t playedAtPause = agent.played.size();
    const size_t handedAtPause = agent.handed.size();
    agent.f.character->Stop();
    QVERIFY(!agent.f.character->paused());

    // Speech goes on at once with the next request; the stopped one's held samples never sound.
    agent.f.character->Speak(RecordingAgent::Second);
    QVERIFY(agent.f.waitForBookmarks(1));
    QCOMPARE(agent.f.bookmarks, QList<int>{2});
    // The second request's voice came right after what the first had played.
    QVERIFY(agent.played.size() > playedAtPause + 11025);
    QVERIFY(std::equal(agent.played.begin(), agent.played.begin() + qsizetype(playedAtPause),
                       agent.handed.begin()));
    QVERIFY(std::equal(agent.played.begin() + qsizetype(playedAtPause), agent.played.end(),
                       agent.handed.begin() + qsizetype(handedAtPause)));
}

void TestAgentPause::deviceThatFailedDuringThePauseIsOpenedAgain() {
    RecordingAgent reference;
    QVERIFY(reference.speakAndPause({}, 0));

    Device device;
    AgentFixture f(4.0, AgentOptions::Output::System, [&device](AgentOptions& options) {
        options.openSystemOutput = [&device](int sampleRate) -> std::unique_ptr<AudioOutput> {
            ++device.opened;
            device.broken = false;
            return std::make_unique<DeviceOutput>(device, sampleRate);
        };
    });
    f.character->Speak(RecordingAgent::First);
    f.character->Speak(RecordingAgent::Second);
    QVERIFY(QTest::qWaitFor([&] { return device.played.size() > 25000; }, 30000));
    f.character->pause();
    // The sound server goes away with what the device held.
    device.broken = true;
    f.character->resume();
    QCOMPARE(device.opened, 2);
    QVERIFY(f.waitForBookmarks(2));
    // The new device began with the sample at which the old one was paused.
    QVERIFY(device.played.size() > reference.handed.size() - 22050);
    QVERIFY(device.played.size() <= reference.handed.size());
    QVERIFY(std::equal(device.played.begin(), device.played.end(), reference.handed.begin()));
    QCOMPARE(f.heard, (QList<bool>{true, true}));
    QVERIFY2(f.notices.isEmpty(), qPrintable(f.notices.value(0)));
}

QTEST_MAIN(TestAgentPause)
#include "tst_agent_pause.moc"
