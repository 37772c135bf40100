// How the mark on the word being spoken keeps time with the sound:
// - word-mark-lag: a text read through the real window, chain, view and synthesis, played by the null
//   output at real-time pace. Where a word's sound begins after a silence (a sentence's or a comma's
//   pause), the moment the view is given the mark for it minus the moment playback reaches the word's
//   first sample: positive when the mark trails the sound, negative when it leads. Median over the
//   text, with the quartiles. The moments are both taken in this run, on one clock.

#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "reading/end_of_text.h"
#include "reading/reading_chain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kSampleRate = 22050;
// The engine's pauses are silence; a word's sound is anything louder.
constexpr int kSilence = 64;
// A pause this long before a sound makes that sound the start of a word.
constexpr qint64 kPauseSamples = qint64(kSampleRate * 0.06);
// A mark further than this from an onset belongs to another word.
constexpr double kMatchMs = 150;

const QString kText = QStringLiteral(
    "Вечером над рекой поднимался густой туман. Старый мельник сидел у окна и слушал, как шумит вода. "
    "Дети бежали домой по мокрой траве, смеясь и перекликаясь. Где-то далеко, за лесом, лаяла собака. "
    "В доме пахло хлебом, мёдом и сушёными травами. Ночь пришла тихо, и звёзды, одна за другой, "
    "зажглись над крышами. Утром, едва рассвело, мельник снова пошёл к реке. Вода была холодной, "
    "прозрачной и быстрой. Он долго стоял на мосту, смотрел, думал и молчал.");

struct Played {
    qint64 end; // samples played in all after this call
    qint64 ns;  // when
};

double median(std::vector<double> values, double at = 0.5) {
    std::sort(values.begin(), values.end());
    return values[size_t(double(values.size() - 1) * at + 0.5)];
}

void wordMarkLag() {
    QElapsedTimer clock;
    clock.start();
    std::vector<qint16> samples;
    std::vector<Played> played;
    std::vector<qint64> marks; // ns

    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    Form1Platform platform;
    platform.messageBox = &messages;
    platform.powerOff = &powerOff;
    platform.agentOptions.output = AgentOptions::Output::Null;
    platform.agentOptions.nullPace = 1.0;
    platform.agentOptions.playedTap = [&](const qint16* data, qint64 count) {
        samples.insert(samples.end(), data, data + count);
        played.push_back({qint64(samples.size()), clock.nsecsElapsed()});
    };
    Form1 form(platform);
    if (!form.Load())
        qFatal("startup failed: %s", qPrintable(messages.texts().join('\n')));
    // Let the greeting pass.
    QTest::qWait(300);
    form.AgentChar->Stop();
    QTest::qWait(300);
    messages.shown.clear();

    // The mark as the view is given it.
    QObject::connect(&form.chain(), &ReadingChain::wordSpoken, [&](int from, int) {
        if (from >= 0)
            marks.push_back(clock.nsecsElapsed());
    });
    form.RTB1->setText(kText);
    form.RTB1->setSelStart(0);
    const qint64 readingFrom = qint64(samples.size());
    form.CB1_CLICKED(2);
    if (!QTest::qWaitFor([&] { return messages.texts().contains(EndOfText::Message); }, 300000))
        qFatal("reading did not end");

    // When each sample was played: the output plays at a steady pace between the moments it is asked.
    auto playedAt = [&](qint64 sample) {
        const auto call = std::upper_bound(played.begin(), played.end(), sample,
                                           [](qint64 value, const Played& p) { return value < p.end; });
        if (call == played.end())
            return qint64(-1);
        return call->ns - qint64(double(call->end - sample) * 1e9 / kSampleRate);
    };
    std::vector<double> lags;
    qint64 quiet = 0;
    int onsets = 0;
    for (qint64 i = readingFrom; i < qint64(samples.size()); ++i) {
        if (std::abs(samples[size_t(i)]) <= kSilence) {
            ++quiet;
            continue;
        }
        if (quiet >= kPauseSamples) {
            ++onsets;
            const qint64 onset = playedAt(i);
            const auto nearest = std::min_element(marks.begin(), marks.end(), [&](qint64 a, qint64 b) {
                return std::llabs(a - onset) < std::llabs(b - onset);
            });
            if (onset >= 0 && nearest != marks.end() && std::llabs(*nearest - onset) < kMatchMs * 1e6)
                lags.push_back(double(*nearest - onset) / 1e6);
        }
        quiet = 0;
    }
    if (lags.size() < 10)
        qFatal("too few words after a pause matched a mark: %zu of %d onsets", lags.size(), onsets);
    std::printf("figure: word-mark-lag %.1f ms\n", median(lags));
    std::printf("word-mark-lag: %zu words after a pause (%d onsets, %zu marks), quartiles %.1f and %.1f "
                "ms\n",
                lags.size(), onsets, marks.size(), median(lags, 0.25), median(lags, 0.75));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    wordMarkLag();
    return 0;
}
