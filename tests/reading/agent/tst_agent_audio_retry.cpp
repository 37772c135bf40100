// A sound device that is missing at first, comes, breaks and comes back: the agent falls back to
// silence at real-time pace, tries the device again with the next request and says when sound is back.
#include "agent_fixture.h"
#include "reading/agent/agent_notices.h"
#include "reading/agent/audio_output.h"
#include "reading/agent/null_audio_output.h"

#include <QTest>

namespace {

// The device as the test sets it up; every output opened on it reads its state.
struct SoundCard {
    bool present = false;
    bool broken = false;
    int attempts = 0;
    qint64 played = 0;
};

// Plays (at a fast pace) whatever it is given, until the card breaks.
class CardOutput : public AudioOutput {
public:
    CardOutput(SoundCard& card, int sampleRate)
        : card_(card)
        , pace_(sampleRate, 20.0) {}
    qint64 freeSamples() override { return pace_.freeSamples(); }
    qint64 write(const qint16* samples, qint64 count) override {
        card_.played += count;
        return pace_.write(samples, count);
    }
    qint64 playedSamples() override { return pace_.playedSamples(); }
    bool failed() const override { return card_.broken; }

private:
    SoundCard& card_;
    NullAudioOutput pace_;
};

} // namespace

class TestAgentAudioRetry : public QObject {
    Q_OBJECT
private slots:
    void deviceIsTriedAgainWithTheNextRequest();
};

void TestAgentAudioRetry::deviceIsTriedAgainWithTheNextRequest() {
    SoundCard card;
    AgentFixture f(20.0, AgentOptions::Output::System, [&card](AgentOptions& options) {
        options.openSystemOutput = [&card](int sampleRate) -> std::unique_ptr<AudioOutput> {
            ++card.attempts;
            if (!card.present || card.broken)
                return nullptr;
            return std::make_unique<CardOutput>(card, sampleRate);
        };
    });
    using namespace AgentNotices;

    // No device: silence at real-time pace, said once, and not heard.
    f.character->Speak(QStringLiteral("нет звука.\\mrk=1\\"));
    f.character->Speak(QStringLiteral("всё ещё нет.\\mrk=2\\"));
    QVERIFY(f.waitForBookmarks(2));
    QCOMPARE(f.notices, QStringList{NoAudioDevice});
    QCOMPARE(f.heard, (QList<bool>{false, false}));
    // The second request was queued behind the first: no second try meanwhile.
    QCOMPARE(card.attempts, 1);

    // The device comes: the next request plays on it, and the user hears of it once.
    card.present = true;
    f.character->Speak(QStringLiteral("звук вернулся.\\mrk=3\\"));
    QVERIFY(f.waitForBookmarks(3));
    QVERIFY(card.played > 5000);
    QCOMPARE(f.heard.last(), true);
    f.character->Speak(QStringLiteral("и слышен дальше.\\mrk=4\\"));
    QVERIFY(f.waitForBookmarks(4));
    QCOMPARE(f.heard.last(), true);
    QCOMPARE(card.attempts, 2);
    QCOMPARE(f.notices, (QStringList{NoAudioDevice, SoundRestored}));

    // It breaks while playing (the sound server restarts), then is back for the next request.
    card.broken = true;
    f.character->Speak(QStringLiteral("устройство пропало посреди фразы.\\mrk=5\\"));
    QVERIFY(f.waitForBookmarks(5));
    QCOMPARE(f.heard.last(), false);
    card.broken = false;
    const qint64 playedBefore = card.played;
    f.character->Speak(QStringLiteral("и снова звучит.\\mrk=6\\"));
    QVERIFY(f.waitForBookmarks(6));
    QCOMPARE(f.heard.last(), true);
    QVERIFY(card.played - playedBefore > 5000);
    QCOMPARE(f.notices, (QStringList{NoAudioDevice, SoundRestored, NoAudioDevice, SoundRestored}));
    QCOMPARE(f.bookmarks, (QList<int>{1, 2, 3, 4, 5, 6}));
}

QTEST_MAIN(TestAgentAudioRetry)
#include "tst_agent_audio_retry.moc"
