// Time from Speak to the first sample handed to the output, over the engine's own time to its first
// samples for the same chunk (the engine host spoken to directly, in the same run).

#include "reading/agent/agent.h"
#include "reading/agent/engine_process.h"
#include "reading/agent/engine_protocol.h"
#include "reading/agent/tts_modes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times the chunk twice, first with frames sent straight to the host through EngineProcess, then
// through a whole Agent with the null output, and prints the difference of the two medians. In
// both, a callback takes the time: a running clock means that a round still awaits its first
// samples, and recording the time invalidates the clock, so later samples of that round are
// ignored. The callbacks write to locals of the measuring function, while waitFor keeps the event
// loop going until they have done so.
constexpr int kRounds = 25;
const QString kChunk = QStringLiteral("это предложение читается для измерения задержки первого звука.");

// Runs the event loop until `done` holds or the time is up; true when it holds.
template <class Predicate> bool waitFor(Predicate done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    // The poll only decides when the wait ends. The times are taken inside the callbacks, so its
    // one-millisecond step does not enter the figures.
    poll.start(1);
    if (!done())
        loop.exec();
    // Asked once more, so that running out of time gives false, yet a condition met at the last
    // moment still counts.
    return done();
}

void wait(int ms) {
    // The condition never holds, so this lasts the full time, but events are still handled, as
    // they would not be in a sleep.
    waitFor([] { return false; }, ms);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value; main makes sure of that. For an even count this is the upper of
    // the middle two: index 2 of 4.
    return values[values.size() / 2];
}

QByteArray speakFrame(uint32_t id) {
    using namespace EngineProtocol;
    const QByteArray voice("ru");
    const QByteArray text = kChunk.toUtf8();
    QByteArray payload;
    put(payload, id);
    put(payload, uint32_t(2));
    put(payload, uint32_t(TextRun));
    put(payload, int32_t(175));
    put(payload, int32_t(50));
    put(payload, int32_t(100));
    putBytes(payload, voice.constData(), uint32_t(voice.size()));
    // The length is in UTF-8 bytes, not characters; a Cyrillic letter takes two.
    putBytes(payload, text.constData(), uint32_t(text.size()));
    put(payload, uint32_t(Mark));
    put(payload, int32_t(1));
    QByteArray frame;
    put(frame, FrameHeader{Speak, uint32_t(payload.size())});
    return frame + payload;
}

// The engine alone: a request written to the host, until its first samples come back.
std::vector<double> engineTimes(const QString& host) {
    // Declared before the process whose callback refers to them, so they outlive it.
    QElapsedTimer clock;
    bool ready = false;
    uint32_t waitingFor = 0;
    bool done = false;
    std::vector<double> times;
    EngineProcess process([&](uint32_t type, const char* payload, size_t size) {
        EngineProtocol::Reader reader(payload, size);
        uint32_t id = 0;
        if (type == EngineProtocol::Ready)
            ready = true;
        else if (type == EngineProtocol::Samples && reader.take(id) && id == waitingFor && clock.isValid()) {
            times.push_back(clock.nsecsElapsed() / 1e6);
            clock.invalidate();
        } else if (type == EngineProtocol::Done && reader.take(id) && id == waitingFor)
            done = true;
    });
    if (!process.start(host) || !waitFor([&] { return ready; }, 10000))
        return times;
    for (uint32_t round = 1; round <= kRounds; ++round) {
        // Set before the request goes out, so that its answer is matched against this round's id.
        // Ids start at 1, so the initial 0 matches none of them.
        waitingFor = round;
        done = false;
        clock.start();
        process.send(speakFrame(round));
        // Waits for Done, not just the first samples, so that the rest of one chunk does not delay
        // the next.
        if (!waitFor([&] { return done; }, 10000))
            break;
    }
    return times;
}

// The agent: Speak until the first sample reaches the output.
std::vector<double> agentTimes(const QString& settingsFile) {
    QElapsedTimer clock;
    std::vector<double> times;
    AgentOptions options;
    options.output = AgentOptions::Output::Null;
    options.nullPace = 1.0;
    options.settingsFile = settingsFile;
    options.sampleTap = [&](const qint16*, qint64) {
        if (clock.isValid()) {
            times.push_back(clock.nsecsElapsed() / 1e6);
            clock.invalidate();
        }
    };
    Agent agent(options);
    agent.Characters().Load(QStringLiteral("my character"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
    AgentCharacter* character = agent.Characters().item(QStringLiteral("my character"));
    character->setTTSModeID(kRussianTtsModeId);
    character->Show();
    wait(500);
    for (int round = 0; round < kRounds; ++round) {
        // A round adds at most one time, so growth by one, say from 4 to 5, marks its first
        // sample.
        const size_t before = times.size();
        clock.start();
        character->Speak(QStringLiteral("\\Spd=70\\\\Pit=80\\") + kChunk + QStringLiteral("\\mrk=1\\"));
        if (!waitFor([&] { return times.size() > before; }, 10000))
            break;
        character->Stop();
        // Let the output's buffer run empty, so that the next first sample finds room.
        wait(300);
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString host = QCoreApplication::applicationDirPath() + QStringLiteral("/vocalibrum-speech");
    const std::vector<double> engine = engineTimes(host);
    const std::vector<double> agent = agentTimes(dir.path() + QStringLiteral("/agent.ini"));
    // 25 / 2 is 12, so a run cut short by a timeout still counts with 12 times of each kind.
    if (engine.size() < kRounds / 2 || agent.size() < kRounds / 2) {
        std::fprintf(stderr, "bench_agent_first_sample: too few measurements (%zu, %zu)\n", engine.size(),
                     agent.size());
        return 1;
    }
    const double engineMs = median(engine);
    const double agentMs = median(agent);
    std::printf("# engine's own first samples %.2f ms, through the agent %.2f ms (medians of %d)\n", engineMs,
                agentMs, kRounds);
    std::printf("figure: speak-to-first-sample-over-engine %.2f ms\n", agentMs - engineMs);
    return 0;
}
