// The agent's side of the framing: EngineProcess splitting what the engine host writes into frames, on
// any bytes. The "host" is cat, which writes back every byte it is sent; the socket and the kernel cut
// the stream where they like. The frames handed on are exactly those a plain reading of the stream
// finds, payload for payload; a frame that is not complete yet waits for its remaining bytes; an
// impossible length ends the host, after every frame before it has been handled. The handler pauses
// reading now and then, as the agent does when its audio queue is full. Some frames have the rest of
// their payload received straight into memory of ours (as an export does with samples), some are refused
// that; either way they come out the same.

#include "reading/agent/engine_process.h"
#include "reading/agent/engine_protocol.h"
#include "support/fuzzing.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <string>
#include <vector>

using namespace EngineProtocol;

namespace {

struct Frame {
    uint32_t type;
    std::string payload;
    bool operator==(const Frame&) const = default;
};

struct Split {
    std::vector<Frame> frames;
    size_t consumed = 0; // bytes of the complete frames
    bool broken = false; // a header with an impossible length follows them
};

Split splitWhole(const std::string& stream) {
    Split split;
    while (stream.size() - split.consumed >= sizeof(FrameHeader)) {
        FrameHeader header;
        std::memcpy(&header, stream.data() + split.consumed, sizeof header);
        if (header.length > kMaxFrameLength) {
            split.broken = true;
            break;
        }
        if (stream.size() - split.consumed - sizeof header < header.length)
            break;
        split.frames.push_back({header.type, stream.substr(split.consumed + sizeof header, header.length)});
        split.consumed += sizeof header + header.length;
    }
    return split;
}

std::unique_ptr<EngineProcess> process;
std::vector<Frame> received;
bool exited = false;
std::string room; // where a frame received in place goes

// Frames of these types, when large enough, are received in place; of these, refused.
constexpr uint32_t kPlacedTypes = 2;
constexpr uint32_t kRefusedTypes = 4;
constexpr size_t kPlacedMinimum = 8;

void pauseNowAndThen(const char* payload, size_t size) {
    if (size > 0 && (payload[0] & 1))
        process->setReading(false);
}

void startHost() {
    process = std::make_unique<EngineProcess>([](uint32_t type, const char* payload, size_t size) {
        received.push_back({type, std::string(payload, size)});
        pauseNowAndThen(payload, size);
    });
    process->setDirectPayloads(
        kPlacedMinimum,
        [](uint32_t type, const char*, size_t size) -> char* {
            if (!(type & kPlacedTypes) || (type & kRefusedTypes))
                return nullptr;
            // Filled with a mark: a byte not received shows.
            room.assign(size, '\x5a');
            return room.data();
        },
        [](uint32_t type, const char* head, size_t size) {
            if (size != room.size())
                fuzzFail(__FILE__, __LINE__, "placed",
                         QStringLiteral("%1 bytes placed into room for %2").arg(size).arg(room.size()));
            const std::string payload = std::string(head, EngineProcess::kDirectHead) + room;
            received.push_back({type, payload});
            pauseNowAndThen(payload.data(), payload.size());
        });
    QObject::connect(process.get(), &EngineProcess::exited, [] { exited = true; });
    exited = false;
    if (!process->start(QStringLiteral("/bin/cat")))
        fuzzFail(__FILE__, __LINE__, "start", QStringLiteral("cannot start /bin/cat"));
}

// Runs the event loop until the condition holds, reading again whenever the handler paused it.
template <class Condition> void runUntil(Condition condition) {
    while (!condition()) {
        if (!process->reading())
            process->setReading(true);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

QString describe(const std::vector<Frame>& frames) {
    QString shown;
    for (const Frame& frame : frames)
        shown += QStringLiteral("(%1, %2 bytes) ").arg(frame.type).arg(frame.payload.size());
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startQt(argc, argv, false);
    startHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stream(reinterpret_cast<const char*>(data), size);
    const Split split = splitWhole(stream);
    received.clear();
    process->send(QByteArray(stream.data(), qsizetype(stream.size())));

    if (split.broken) {
        runUntil([] { return exited; });
        FUZZ_CHECK(received == split.frames,
                   describe(received) + QStringLiteral("/ ") + describe(split.frames));
        startHost();
        return 0;
    }
    runUntil([&] { return received.size() >= split.frames.size() || exited; });
    FUZZ_CHECK(!exited && received == split.frames,
               describe(received) + QStringLiteral("/ ") + describe(split.frames));

    // The bytes of an incomplete last frame are kept: completing it (with zeros) gives that frame.
    std::string whole = stream.substr(split.consumed);
    if (whole.empty())
        return 0;
    const size_t kept = whole.size();
    whole.resize(std::max(kept, sizeof(FrameHeader)), '\0');
    FrameHeader header;
    std::memcpy(&header, whole.data(), sizeof header);
    if (sizeof header + header.length - kept > (1u << 20)) {
        // Not worth sending: a fresh host starts the next input on a frame boundary.
        startHost();
        return 0;
    }
    whole.resize(sizeof header + header.length, '\0');
    const Frame completed{header.type, whole.substr(sizeof header)};
    process->send(QByteArray(whole.data() + kept, qsizetype(whole.size() - kept)));
    runUntil([&] { return received.size() > split.frames.size() || exited; });
    FUZZ_CHECK(!exited && received.size() == split.frames.size() + 1 && received.back() == completed,
               describe(received) + QStringLiteral("/ ") + describe({completed}));
    return 0;
}
