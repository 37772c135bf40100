#include "export/engine_worker.h"

#include "reading/agent/engine_process.h"
#include "reading/agent/engine_protocol.h"
#include "reading/agent/request_segments.h"

#include <cstring>

using namespace EngineProtocol;

namespace {
// A host that keeps dying with nothing begun is broken, not unlucky.
constexpr int kMaxFruitlessRestarts = 3;
// The watchdog looks this many times per period; a host silent for all of them is hung. Counting
// ticks rather than measuring time means a pause of our own (a long write) never counts against it.
constexpr int kTicksPerPeriod = 4;
// A host makes samples far faster than real time: a socket buffer of a few milliseconds of its work would
// stop it whenever the writer is busy elsewhere for a moment.
constexpr int kSocketBuffer = 1 << 20;
// Blocks of samples this large are received straight into their chunk's buffer, not copied there.
constexpr size_t kPlacedBytes = 16 * 1024;
} // namespace

EngineWorker::EngineWorker(const QString& hostPath, int watchdogMs, Events events, QObject* parent)
    : QObject(parent)
    , hostPath_(hostPath)
    , events_(std::move(events))
    , process_(std::make_unique<EngineProcess>(
          [this](uint32_t type, const char* payload, size_t size) { onFrame(type, payload, size); })) {
    connect(process_.get(), &EngineProcess::exited, this, &EngineWorker::onExited);
    process_->setSocketBuffer(kSocketBuffer);
    if (events_.place && events_.placed) {
        process_->setDirectPayloads(
            kPlacedBytes,
            [this](uint32_t type, const char* head, size_t size) { return place(type, head, size); },
            [this](uint32_t type, const char* head, size_t size) { onPlaced(type, head, size); });
    }
    watchdog_.setInterval(qMax(1, watchdogMs / kTicksPerPeriod));
    connect(&watchdog_, &QTimer::timeout, this, &EngineWorker::onWatchdog);
}

EngineWorker::~EngineWorker() = default;

bool EngineWorker::start() {
    ready_ = false;
    if (!process_->start(hostPath_))
        return false;
    watchdog_.start();
    return true;
}

void EngineWorker::stop() {
    // The process itself goes with the worker: this may run inside one of its frame handlers.
    stopped_ = true;
    watchdog_.stop();
    requests_.clear();
    groups_.clear();
    process_->beginEnd();
}

void EngineWorker::send(const QList<Member>& group) {
    sendGroup(group);
    staleTicks_ = 0;
}

void EngineWorker::sendGroup(const QList<Member>& members) {
    QList<IsolatedRequest> requests;
    Group group;
    group.number = nextGroup_++;
    for (const Member& member : members) {
        IsolatedRequest request{nextId_++, member.silent, member.segments};
        if (requests.isEmpty())
            group.firstId = request.id;
        if (!member.silent)
            requests_.push_back({request.id, member.chunk, group.number, false, member.segments});
        requests.append(std::move(request));
    }
    if (requests.isEmpty())
        return;
    groups_.push_back(group);
    process_->send(speakIsolatedFrame(requests));
}

void EngineWorker::sendAgain() {
    std::deque<Request> left;
    left.swap(requests_);
    groups_.clear();
    QList<Member> group;
    int number = left.empty() ? 0 : left.front().group;
    for (Request& request : left) {
        if (request.group != number && !group.isEmpty()) {
            sendGroup(group);
            group.clear();
        }
        number = request.group;
        group.append({request.chunk, false, std::move(request.segments)});
    }
    if (!group.isEmpty())
        sendGroup(group);
}

void EngineWorker::setReading(bool reading) {
    process_->setReading(reading);
    staleTicks_ = 0;
}

bool EngineWorker::reading() const {
    return process_->reading();
}

EngineWorker::Request* EngineWorker::find(uint32_t id) {
    for (Request& request : requests_) {
        if (request.id == id)
            return &request;
    }
    return nullptr;
}

void EngineWorker::crashed(int chunk) {
    if (events_.crashed)
        events_.crashed(chunk);
}

void EngineWorker::onFrame(uint32_t type, const char* payload, size_t size) {
    if (stopped_)
        return;
    ++frames_;
    Reader reader(payload, size);
    if (type == Ready) {
        uint32_t rate = 0;
        if (reader.take(rate) && rate > 0) {
            ready_ = true;
            if (events_.ready)
                events_.ready(int(rate));
        }
        return;
    }
    uint32_t id = 0;
    if (!reader.take(id))
        return;
    if (type == Failed) {
        // The copy died on the first request of its group not done; the rest of the group goes again.
        if (groups_.empty() || groups_.front().firstId != id)
            return;
        const int number = groups_.front().number;
        groups_.pop_front();
        if (requests_.empty() || requests_.front().group != number)
            return;
        const int chunk = requests_.front().chunk;
        requests_.pop_front();
        QList<Member> rest;
        while (!requests_.empty() && requests_.front().group == number) {
            rest.append({requests_.front().chunk, false, std::move(requests_.front().segments)});
            requests_.pop_front();
        }
        // The host speaks it after the groups queued before it, as the requests are kept.
        sendGroup(rest);
        crashed(chunk);
        return;
    }
    Request* request = find(id);
    if (!request)
        return;
    switch (type) {
    case Started:
        request->started = true;
        fruitless_ = 0;
        break;
    case Samples:
        events_.samples(request->chunk, reinterpret_cast<const qint16*>(reader.rest()),
                        qint64(reader.restSize() / sizeof(qint16)));
        break;
    case Done: {
        const int chunk = request->chunk;
        const int number = request->group;
        while (!requests_.empty() && requests_.front().id <= id)
            requests_.pop_front();
        if (requests_.empty() || requests_.front().group != number) {
            while (!groups_.empty() && groups_.front().number <= number)
                groups_.pop_front();
        }
        events_.done(chunk);
        break;
    }
    default:
        break;
    }
}

char* EngineWorker::place(uint32_t type, const char* head, size_t size) {
    static_assert(EngineProcess::kDirectHead == sizeof(uint32_t), "the head is a request id");
    uint32_t id = 0;
    std::memcpy(&id, head, sizeof id);
    const Request* request = type == Samples && size % sizeof(qint16) == 0 && !stopped_ ? find(id) : nullptr;
    if (!request)
        return nullptr;
    return reinterpret_cast<char*>(events_.place(request->chunk, qint64(size / sizeof(qint16))));
}

void EngineWorker::onPlaced(uint32_t type, const char* head, size_t size) {
    if (stopped_ || type != Samples)
        return;
    ++frames_;
    uint32_t id = 0;
    std::memcpy(&id, head, sizeof id);
    if (const Request* request = find(id))
        events_.placed(request->chunk, qint64(size / sizeof(qint16)));
}

void EngineWorker::onExited() {
    if (!stopped_)
        restart();
}

void EngineWorker::onWatchdog() {
    const bool waiting = !requests_.empty() && process_->running() && process_->reading();
    if (!waiting || frames_ != framesAtTick_) {
        framesAtTick_ = frames_;
        staleTicks_ = 0;
        return;
    }
    if (++staleTicks_ >= kTicksPerPeriod)
        restart();
}

void EngineWorker::restart() {
    staleTicks_ = 0;
    const bool wasReady = ready_;
    ready_ = false;
    int crashedChunk = -1;
    if (wasReady && !requests_.empty() && requests_.front().started) {
        crashedChunk = requests_.front().chunk;
        requests_.pop_front();
    } else if (++fruitless_ > kMaxFruitlessRestarts) {
        watchdog_.stop();
        requests_.clear();
        groups_.clear();
        if (events_.failed)
            events_.failed();
        return;
    }
    ++restarts_;
    // Starting again ends the old process first, a hung one by force.
    if (!process_->start(hostPath_)) {
        watchdog_.stop();
        requests_.clear();
        groups_.clear();
        if (events_.failed)
            events_.failed();
        return;
    }
    sendAgain();
    if (crashedChunk >= 0)
        crashed(crashedChunk);
}
