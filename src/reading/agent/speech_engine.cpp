#include "reading/agent/speech_engine.h"

#include "core/runtime_error.h"
#include "reading/agent/agent_notices.h"
#include "reading/agent/engine_host_in_advance.h"
#include "reading/agent/engine_process.h"
#include "reading/agent/engine_protocol.h"
#include "reading/agent/null_audio_output.h"
#include "reading/agent/request_segments.h"
#include "reading/agent/system_audio.h"

#include <QCoreApplication>

using namespace EngineProtocol;

namespace {

// The queue is refilled from the host below the low mark and left alone above the high one: memory
// stays bounded whatever a request's length, and the host waits on its writes meanwhile.
constexpr double kHighWaterSeconds = 1.5;
constexpr double kLowWaterSeconds = 1.0;
constexpr int kTickMs = 5;
// A host that keeps dying with nothing begun is broken, not unlucky.
constexpr int kMaxFruitlessRestarts = 3;
// Requests crashed one after another: the engine fails on everything (a voice it accepts but cannot
// speak with), and reading on would "read" the whole text in silence.
constexpr int kMaxCrashesInRow = 3;
// A starting host first loads the engine's data, the slowest step on a loaded machine: its first answer
// is given this many watchdog periods.
constexpr int kStartGraceFactor = 4;
// Listing the voices takes the host some tens of milliseconds; this is for a machine under load.
constexpr int kVoiceListingTimeoutMs = 10000;
// What a device may hold unplayed, and more: given again to a new device when one failed in a pause.
constexpr double kReplaySeconds = 1.0;

QByteArray cancelFrame(uint32_t upTo) {
    QByteArray frame;
    put(frame, FrameHeader{Cancel, sizeof upTo});
    put(frame, upTo);
    return frame;
}

} // namespace

SpeechEngine::SpeechEngine(const AgentOptions& options, QObject* parent)
    : QObject(parent)
    , options_(options)
    , process_(std::make_unique<EngineProcess>(
          [this](uint32_t type, const char* payload, size_t size) { onFrame(type, payload, size); })) {
    connect(process_.get(), &EngineProcess::exited, this, &SpeechEngine::onHostExited);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &SpeechEngine::tick);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, &SpeechEngine::onWatchdog);
}

SpeechEngine::~SpeechEngine() = default;

QString SpeechEngine::hostPath() const {
    if (!options_.engineHostPath.isEmpty())
        return options_.engineHostPath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vocalibrum-speech");
}

bool SpeechEngine::startHost() {
    hostReady_ = false;
    if (options_.hostInAdvance) {
        if (const auto host = options_.hostInAdvance->take(hostPath(), process_->socketBuffer())) {
            process_->adopt(*host);
            return true;
        }
    }
    return process_->start(hostPath());
}

const QList<EngineVoice>* SpeechEngine::voices() {
    if (!voicesAsked_) {
        voicesAsked_ = true;
        voices_ = listEngineVoices(hostPath(), kVoiceListingTimeoutMs);
    }
    return voices_ ? &*voices_ : nullptr;
}

void SpeechEngine::ensureStarted() {
    if (process_->running())
        return;
    if (!startHost())
        throw RuntimeError(RuntimeError::FileNotFound,
                           QStringLiteral("Файл не найден: %1 (речевой движок)").arg(hostPath()));
}

int SpeechEngine::speak(AgentCharacter* owner, const QList<EngineSegment>& segments) {
    ensureStarted();
    Request request;
    request.id = nextId_++;
    request.generation = generation_;
    request.owner = owner;
    request.frame = speakFrame(request.id, segments);
    const qint64 limit = options_.requestLimitBytes > 0
                             ? qMin<qint64>(options_.requestLimitBytes, kMaxFrameLength)
                             : qint64(kMaxFrameLength);
    if (request.frame.size() - qsizetype(sizeof(FrameHeader)) > limit)
        throw RuntimeError(RuntimeError::Overflow,
                           QStringLiteral("Переполнение: слишком длинный текст для речи"));
    for (const EngineSegment& segment : segments) {
        if (segment.isMark)
            request.marks.append(segment.mark);
        request.textOffsets.append(segment.isMark ? -1 : segment.textOffset);
    }
    // A new reading, or the next chunk of one: the moment to see whether a failed device is back.
    if (betweenRequests() && !paused_)
        retrySystemOutput();
    process_->send(request.frame);
    const int number = int(request.id);
    inFlight_.push_back(std::move(request));
    updateTimer();
    updateWatchdog();
    return number;
}

void SpeechEngine::stop() {
    ++generation_;
    if (!inFlight_.empty()) {
        cancelledUpTo_ = nextId_ - 1;
        process_->send(cancelFrame(cancelledUpTo_));
    }
    inFlight_.clear();
    bookmarks_.clear();
    words_.clear();
    chunks_.clear();
    headOffset_ = 0;
    queued_ = 0;
    if (paused_) {
        paused_ = false;
        // What the paused device holds belongs to the stopped speech: it must not sound on resuming.
        replaceOutput();
    }
    // Whatever the host still has in the socket is stale; read it away so it can go on.
    updateReading();
    updateTimer();
}

SpeechEngine::Request* SpeechEngine::liveRequest(uint32_t id) {
    if (id <= cancelledUpTo_)
        return nullptr;
    for (Request& request : inFlight_) {
        if (request.id == id)
            return &request;
    }
    return nullptr;
}

qint64 SpeechEngine::requestBase(Request& request) {
    if (request.base < 0)
        request.base = streamEnd();
    return request.base;
}

void SpeechEngine::onFrame(uint32_t type, const char* payload, size_t size) {
    // The host is alive: the watchdog counts again from here.
    if (watchdog_.isActive())
        watchdog_.start();
    Reader reader(payload, size);
    uint32_t id = 0;
    if (type == Ready) {
        uint32_t rate = 0;
        if (reader.take(rate) && rate > 0) {
            hostReady_ = true;
            // Opening the device holds this thread for some milliseconds (the sound library loaded, the
            // server asked): done once the events already waiting are handled, so that a window just
            // shown is drawn first.
            QTimer::singleShot(0, this, [this, rate] { openOutput(int(rate)); });
        }
        return;
    }
    if (!reader.take(id))
        return;
    Request* request = liveRequest(id);
    if (!request)
        return;
    switch (type) {
    case Started:
        request->started = true;
        fruitlessRestarts_ = 0;
        break;
    case Samples:
        requestBase(*request);
        appendSamples(reader.rest(), reader.restSize());
        // Straight to the device rather than at the next tick: the first samples are not kept waiting.
        feed();
        break;
    case WordReached: {
        uint32_t index = 0, start = 0, length = 0;
        uint64_t sample = 0;
        if (!reader.take(index) || !reader.take(start) || !reader.take(length) || !reader.take(sample))
            return;
        if (index >= uint32_t(request->textOffsets.size()) || request->textOffsets.at(index) < 0)
            break;
        words_.push_back({requestBase(*request) + qint64(sample), int(request->id),
                          request->textOffsets.at(index) + qsizetype(start), qsizetype(length),
                          request->generation, request->owner});
        break;
    }
    case MarkReached: {
        int32_t number = 0;
        uint64_t sample = 0;
        if (!reader.take(number) || !reader.take(sample))
            return;
        bookmarks_.push_back(
            {requestBase(*request) + qint64(sample), number, request->generation, request->owner});
        ++request->marksReported;
        break;
    }
    case Done:
        crashesInRow_ = 0;
        while (!inFlight_.empty() && inFlight_.front().id <= id)
            inFlight_.pop_front();
        break;
    default:
        break;
    }
    updateTimer();
    updateWatchdog();
}

void SpeechEngine::appendSamples(const char* data, size_t bytes) {
    const qint64 count = qint64(bytes / sizeof(qint16));
    if (count == 0)
        return;
    chunks_.emplace_back(data, qsizetype(count) * qsizetype(sizeof(qint16)));
    queued_ += count;
    updateReading();
}

void SpeechEngine::onHostExited() {
    const bool wasReady = hostReady_;
    hostReady_ = false;
    watchdog_.stop();
    if (!wasReady) {
        // It never came up: no engine to speak with. The requests go; a later one tries again.
        abandon(AgentNotices::EngineFailed);
        return;
    }
    if (!inFlight_.empty() && inFlight_.front().started) {
        Request crashed = std::move(inFlight_.front());
        inFlight_.pop_front();
        if (++crashesInRow_ >= kMaxCrashesInRow) {
            abandon(AgentNotices::EngineCrashesOnEveryRequest, crashed.owner);
            return;
        }
        // The request the engine died on: its bookmarks come when what it said has been played, so
        // reading goes on with the next chunk.
        for (qsizetype i = crashed.marksReported; i < crashed.marks.size(); ++i)
            bookmarks_.push_back({streamEnd(), crashed.marks[i], crashed.generation, crashed.owner, false});
    } else if (++fruitlessRestarts_ > kMaxFruitlessRestarts) {
        abandon(AgentNotices::EngineFailed);
        return;
    }
    if (!startHost()) {
        abandon(AgentNotices::EngineFailed);
        return;
    }
    noticeOnce(AgentNotices::EngineRestarted);
    for (Request& request : inFlight_) {
        request.started = false;
        request.base = -1;
        process_->send(request.frame);
    }
    updateTimer();
    updateWatchdog();
}

void SpeechEngine::onWatchdog() {
    // Stopped by a signal, or looping inside the engine: it will not answer. Ended, and taken as a
    // crash, so the request it hung on is passed over and reading goes on.
    process_->kill();
    onHostExited();
}

void SpeechEngine::updateWatchdog() {
    // Only while something is owed by the host and the agent is taking what it writes.
    const bool waiting = process_->running() && !inFlight_.empty() && process_->reading();
    if (!waiting) {
        watchdog_.stop();
        return;
    }
    const int interval = options_.engineWatchdogMs * (hostReady_ ? 1 : kStartGraceFactor);
    if (!watchdog_.isActive() || watchdog_.interval() != interval)
        watchdog_.start(interval);
}

void SpeechEngine::abandon(const QString& reason, const QPointer<AgentCharacter>& alsoTell) {
    QList<QPointer<AgentCharacter>> owners;
    if (alsoTell)
        owners.append(alsoTell);
    for (const Request& request : inFlight_) {
        if (request.owner && !owners.contains(request.owner))
            owners.append(request.owner);
    }
    inFlight_.clear();
    // What comes next starts a new count: its first crash is one crash, not one more in the row.
    crashesInRow_ = 0;
    updateTimer();
    updateWatchdog();
    for (const QPointer<AgentCharacter>& owner : owners) {
        if (owner)
            emit owner->speechFailed(reason);
    }
}

void SpeechEngine::openOutput(int sampleRate) {
    if (output_ && sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    outputBase_ = written_;
    if (options_.output == AgentOptions::Output::Null) {
        output_ = std::make_unique<NullAudioOutput>(sampleRate, options_.nullPace, options_.playedTap);
        onFallback_ = false;
        return;
    }
    output_.reset();
    if (!openSystemOutput())
        fallBackToNull();
}

bool SpeechEngine::openSystemOutput() {
    std::unique_ptr<AudioOutput> system;
    if (options_.openSystemOutput) {
        system = options_.openSystemOutput(sampleRate_);
    } else {
        system = openSystemAudioOutput(sampleRate_);
    }
    if (!system)
        return false;
    outputBase_ = written_;
    output_ = std::move(system);
    onFallback_ = false;
    return true;
}

void SpeechEngine::fallBackToNull() {
    // What the broken device held counts as played.
    outputBase_ = written_;
    output_ = std::make_unique<NullAudioOutput>(sampleRate_, 1.0, options_.playedTap);
    onFallback_ = true;
    noticed_.remove(AgentNotices::SoundRestored);
    noticeOnce(AgentNotices::NoAudioDevice);
}

void SpeechEngine::retrySystemOutput() {
    if (!onFallback_ || paused_ || !openSystemOutput())
        return;
    noticed_.remove(AgentNotices::NoAudioDevice);
    noticeOnce(AgentNotices::SoundRestored);
}

qint64 SpeechEngine::playedPosition() {
    return output_ ? outputBase_ + output_->playedSamples() : written_;
}

void SpeechEngine::feed() {
    if (!output_ || paused_)
        return;
    if (output_->failed())
        fallBackToNull();
    qint64 room = output_->freeSamples();
    while (room > 0 && !chunks_.empty()) {
        const QByteArray& chunk = chunks_.front();
        const qint64 available = (chunk.size() - headOffset_) / qint64(sizeof(qint16));
        const qint64 count = qMin(room, available);
        const qint64 taken =
            output_->write(reinterpret_cast<const qint16*>(chunk.constData() + headOffset_), count);
        if (taken <= 0)
            break;
        keepForReplay(reinterpret_cast<const qint16*>(chunk.constData() + headOffset_), taken);
        if (options_.sampleTap)
            options_.sampleTap(reinterpret_cast<const qint16*>(chunk.constData() + headOffset_), taken);
        written_ += taken;
        queued_ -= taken;
        room -= taken;
        headOffset_ += qsizetype(taken) * qsizetype(sizeof(qint16));
        if (headOffset_ >= chunk.size()) {
            chunks_.pop_front();
            headOffset_ = 0;
        }
    }
    if (written_ > 0 && !soundBegan_) {
        soundBegan_ = true;
        emit soundBegan();
    }
    updateReading();
}

void SpeechEngine::keepForReplay(const qint16* samples, qint64 count) {
    replay_.append(reinterpret_cast<const char*>(samples), qsizetype(count) * qsizetype(sizeof(qint16)));
    const qsizetype keep = qsizetype(kReplaySeconds * sampleRate_) * qsizetype(sizeof(qint16));
    // Trimmed in steps, so that the copying stays in proportion to what is kept.
    if (replay_.size() > 2 * keep)
        replay_.remove(0, replay_.size() - keep);
}

void SpeechEngine::raiseDueBookmarks() {
    if (paused_)
        return;
    const qint64 played = playedPosition();
    // Words and bookmarks in the order they sound; a word before the mark at its sample. A handler
    // may speak, stop or pause; each of them is safe here.
    while (!paused_) {
        const bool wordDue = !words_.empty() && words_.front().position <= played;
        const bool markDue = !bookmarks_.empty() && bookmarks_.front().position <= played;
        if (wordDue && (!markDue || words_.front().position <= bookmarks_.front().position)) {
            const PendingWord word = words_.front();
            words_.pop_front();
            if (word.generation == generation_ && word.owner)
                word.owner->raiseWord(word.request, int(word.start), int(word.length));
            continue;
        }
        if (!markDue)
            break;
        const PendingBookmark bookmark = bookmarks_.front();
        bookmarks_.pop_front();
        if (bookmark.generation != generation_ || !bookmark.owner)
            continue;
        bookmark.owner->raiseBookmark(bookmark.number, bookmark.spoken && !onFallback_);
    }
}

void SpeechEngine::pause() {
    if (paused_)
        return;
    paused_ = true;
    if (output_)
        output_->suspend();
    pausedAt_ = playedPosition();
    updateTimer();
}

void SpeechEngine::resume() {
    if (!paused_)
        return;
    paused_ = false;
    if (output_) {
        output_->resume();
        if (output_->failed())
            reopenAfterPause();
    }
    feed();
    raiseDueBookmarks();
    updateTimer();
}

void SpeechEngine::replaceOutput() {
    replay_.clear();
    if (!output_)
        return;
    outputBase_ = written_;
    if (options_.output == AgentOptions::Output::Null || onFallback_) {
        output_ = std::make_unique<NullAudioOutput>(sampleRate_, onFallback_ ? 1.0 : options_.nullPace,
                                                    options_.playedTap);
        return;
    }
    output_.reset();
    if (!openSystemOutput())
        fallBackToNull();
}

void SpeechEngine::reopenAfterPause() {
    // The samples the failed device had not played yet go first to the new one.
    const qint64 unplayed =
        qBound<qint64>(0, written_ - pausedAt_, replay_.size() / qsizetype(sizeof(qint16)));
    if (unplayed > 0) {
        if (headOffset_ > 0) {
            chunks_.front().remove(0, headOffset_);
            headOffset_ = 0;
        }
        const qsizetype bytes = qsizetype(unplayed) * qsizetype(sizeof(qint16));
        chunks_.push_front(replay_.right(bytes));
        replay_.chop(bytes);
        queued_ += unplayed;
        written_ -= unplayed;
    }
    output_.reset();
    if (!openSystemOutput())
        fallBackToNull();
}

void SpeechEngine::tick() {
    feed();
    raiseDueBookmarks();
    updateTimer();
}

void SpeechEngine::updateReading() {
    if (!process_->running())
        return;
    const qint64 high = qint64(kHighWaterSeconds * sampleRate_);
    const qint64 low = qint64(kLowWaterSeconds * sampleRate_);
    if (queued_ > high && process_->reading())
        process_->setReading(false);
    else if (queued_ < low && !process_->reading())
        process_->setReading(true);
    updateWatchdog();
}

void SpeechEngine::updateTimer() {
    const bool busy =
        !paused_ && (queued_ > 0 || !bookmarks_.empty() || !words_.empty() || !inFlight_.empty());
    if (busy && !timer_.isActive())
        timer_.start();
    else if (!busy && timer_.isActive())
        timer_.stop();
}

void SpeechEngine::noticeOnce(const QString& text) {
    if (noticed_.contains(text))
        return;
    noticed_.insert(text);
    emit notice(text);
}
