#include "export/exporter.h"

#include "export/atomic_output_file.h"
#include "export/chunk_cache_writer.h"
#include "export/engine_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Samples held for chunks that cannot be written yet; beyond this their hosts wait.
constexpr qint64 kBufferBudgetBytes = 64LL << 20;
// A chunk this long (about six minutes of speech) is written while it is spoken rather than after.
constexpr qint64 kStreamBytes = 16LL << 20;
// Hosts at most when the job does not say.
constexpr int kMaxDefaultJobs = 16;
// Groups queued to each host, so it never waits for the next one.
constexpr int kGroupsPerHost = 2;
// A host gets its next group only once its current one has this few chunks left to speak: soon enough
// that it never waits, late enough that at the book's end no host still holds two groups (about 0.1 s of
// speaking at 15 jobs) while the others have nothing left.
constexpr int kChunksLeftForNextGroup = 4;
// After this many chunks in a row that the engine died on, it is the voice, not the text.
constexpr int kMaxCrashesInARow = 5;
// Samples quieter than this are the pause around speech, not speech (as the engine host counts them).
constexpr int kVoicedThreshold = 64;
constexpr qint64 kProgressIntervalMs = 100;
constexpr qint64 kCacheReadBlock = 1 << 17;
// A chunk's buffer is made this much larger than the chunks' samples per character say it needs.
constexpr double kRoomForChunk = 1.2;
// Buffers of written chunks kept for the next ones, up to this many bytes: fresh memory for every chunk
// would cost a page fault per 4 KB of speech.
constexpr qint64 kSpareBytes = 16LL << 20;

QString excerpt(const QString& caption) {
    constexpr int kLength = 60;
    return caption.size() > kLength ? caption.left(kLength) + QStringLiteral("…") : caption;
}

} // namespace

struct Exporter::Chunk {
    enum class State { Speaking, Done, Crashed, Cached };
    ExportChunk info;
    State state = State::Speaking;
    // Held until written, and shared with the cache's writer until it has them.
    std::shared_ptr<SampleBuffer> samples = std::make_shared<SampleBuffer>();
    qint64 made = 0; // samples made so far
    qint64 voicedFrom = -1;
    qint64 voicedTo = -1;
    EngineWorker* worker = nullptr;
    std::unique_ptr<ChunkCache::Entry> cacheEntry;
    bool streaming = false;
    bool earlier = false; // in the cache from an export before this one

    // Samples of a frame still being received into the buffer's end; not the chunk's yet.
    qint64 arriving = 0;

    qint64 heldBytes() const { return qint64((qint64(samples->size()) - arriving) * qint64(sizeof(qint16))); }
    qint64 reservedBytes() const { return qint64(samples->capacity() * sizeof(qint16)); }

    // The voiced stretch runs from the first loud sample to the last: only the ends of each block are
    // looked at once the stretch has begun.
    void noteVoiced(const qint16* data, qint64 count) {
        qint64 first = 0;
        if (voicedFrom < 0) {
            while (first < count && std::abs(data[first]) <= kVoicedThreshold)
                ++first;
            if (first < count)
                voicedFrom = made + first;
        }
        if (voicedFrom >= 0) {
            qint64 last = count;
            while (last > first && std::abs(data[last - 1]) <= kVoicedThreshold)
                --last;
            if (last > first)
                voicedTo = made + last;
        }
        made += count;
    }
};

Exporter::Exporter(ExportJob job, QObject* parent)
    : QObject(parent)
    , job_(std::move(job))
    , feed_(job_) {
    jobs_ = job_.jobs > 0 ? job_.jobs : defaultJobs();
    jobs_ = qBound(1, jobs_, 64);
    window_ = 2 * kGroupsPerHost * jobs_ * ChunkFeed::GroupSize;
    if (job_.engineHostPath.isEmpty())
        job_.engineHostPath = QCoreApplication::applicationDirPath() + QStringLiteral("/vocalibrum-speech");
}

int Exporter::defaultJobs() {
    return qBound(1, QThread::idealThreadCount() + 1, kMaxDefaultJobs);
}

Exporter::~Exporter() {
    chunks_.clear();
    workers_.clear();
}

void Exporter::cancel() {
    cancelled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { pump(); }, Qt::QueuedConnection);
}

void Exporter::start() {
    elapsed_.start();
    if (job_.lowPriority) {
        // Per thread on Linux, and inherited by the hosts this thread starts.
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
    }
    if (!prepare())
        return;
    pump();
}

bool Exporter::prepare() {
    if (job_.text.textLength() == 0) {
        fail(QStringLiteral("Нечего сохранять: текст пуст."));
        return false;
    }
    if (!job_.replaceExisting) {
        const QStringList existing = ExportOutput::existingFiles(job_.output);
        if (!existing.isEmpty()) {
            targetExists_ = true;
            fail(QStringLiteral("Файл «%1» уже существует.").arg(QDir::toNativeSeparators(existing.first())));
            return false;
        }
    }
    // A folder that cannot take the file is told at once, not after the first chunks.
    AtomicOutputFile probe(job_.output.target);
    if (!probe.open()) {
        fail(probe.error());
        return false;
    }
    probe.discard();
    // One host from the start: its sample rate is needed even when every chunk is in the cache. Started
    // before the cache opens, it comes up while the cache's lock is written through to the disk.
    if (!startWorker())
        return false;
    cache_ = std::make_unique<ChunkCache>(job_.cacheRoot, job_.output.target);
    if (!cache_->open()) {
        if (cache_->heldElsewhere()) {
            fail(cache_->error());
            return false;
        }
        cache_.reset();
        cacheFailed_ = true;
    } else {
        // A few threads: one keeps up with several hosts.
        cacheWriter_ = std::make_unique<ChunkCacheWriter>(qBound(1, jobs_ / 4, 4));
        // The cache's lock says no other export to this target runs.
        ExportOutput::removeLeftovers(job_.output);
    }
    return true;
}

EngineWorker* Exporter::startWorker() {
    EngineWorker::Events events;
    events.ready = [this](int rate) {
        onReady(rate);
    };
    events.samples = [this](int index, const qint16* samples, qint64 count) {
        onSamples(index, samples, count);
    };
    events.place = [this](int index, qint64 count) {
        return placeSamples(index, count);
    };
    events.placed = [this](int index, qint64 count) {
        onPlaced(index, count);
    };
    events.done = [this](int index) {
        onDone(index);
    };
    events.crashed = [this](int index) {
        onCrashed(index);
    };
    events.failed = [this] {
        fail(QStringLiteral("Речевой движок не запускается (%1).")
                 .arg(QDir::toNativeSeparators(job_.engineHostPath)));
    };
    auto worker = std::make_unique<EngineWorker>(job_.engineHostPath, job_.watchdogMs, std::move(events));
    if (!worker->start()) {
        fail(QStringLiteral("Не найден речевой движок «%1».")
                 .arg(QDir::toNativeSeparators(job_.engineHostPath)));
        return nullptr;
    }
    workers_.push_back(std::move(worker));
    return workers_.back().get();
}

EngineWorker* Exporter::freeWorker() {
    EngineWorker* best = nullptr;
    for (const auto& worker : workers_) {
        const int groups = worker->groupsInFlight();
        if (groups >= kGroupsPerHost || (groups > 0 && worker->chunksLeft() > kChunksLeftForNextGroup))
            continue;
        if (!best || worker->groupsInFlight() < best->groupsInFlight() ||
            (!best->reading() && worker->reading()))
            best = worker.get();
    }
    if (best && best->groupsInFlight() == 0)
        return best;
    // Another host rather than a second group queued to a busy one, while there may be more.
    if (int(workers_.size()) < jobs_)
        return startWorker();
    return best;
}

void Exporter::onReady(int sampleRate) {
    if (finished_)
        return;
    if (sampleRate_ == 0) {
        sampleRate_ = sampleRate;
        output_ = std::make_unique<ExportOutput>(job_.output, sampleRate_);
        keeping_ = cache_ && job_.output.format == AudioFormat::Wav && job_.output.splitMinutes <= 0;
    } else if (sampleRate != sampleRate_) {
        fail(QStringLiteral("Речевой движок сменил частоту звука."));
        return;
    }
    pump();
}

void Exporter::pump() {
    if (finished_)
        return;
    if (pumping_) {
        pumpAgain_ = true;
        return;
    }
    pumping_ = true;
    do {
        pumpAgain_ = false;
        if (cancelled_) {
            pumping_ = false;
            finish(ExportSummary::Status::Cancelled);
            return;
        }
        dispatch();
        if (finished_)
            break;
        if (sampleRate_ > 0 && writeReady())
            pumpAgain_ = true;
    } while (pumpAgain_ && !finished_);
    pumping_ = false;
    if (finished_ || sampleRate_ == 0)
        return;
    if (feed_.atEnd() && pendingGroup_.isEmpty() && chunks_.empty()) {
        reportProgress(true);
        // Every chunk is in: the hosts end meanwhile, rather than one by one once the files are in place.
        stopWorkers();
        if (!output_->finish()) {
            fail(output_->error());
            return;
        }
        if (cache_) {
            cacheWriter_->drain();
            cache_->removeAll();
        }
        finish(ExportSummary::Status::Completed);
    }
}

void Exporter::produceGroup() {
    const int group = feed_.nextIndex() / ChunkFeed::GroupSize;
    QList<int> indices;
    qsizetype needed = -1;
    while (!feed_.atEnd() && feed_.nextIndex() / ChunkFeed::GroupSize == group) {
        auto chunk = std::make_unique<Chunk>();
        chunk->info = feed_.next();
        const int index = chunk->info.index;
        const bool cached = cache_ && cache_->contains(chunk->info.key);
        chunk->state = cached ? Chunk::State::Cached : Chunk::State::Speaking;
        chunk->earlier = cached && cache_->fromEarlierExport(chunk->info.key);
        chunks_[index] = std::move(chunk);
        if (!cached)
            needed = indices.size();
        indices << index;
    }
    // Up to the last chunk that needs speech; the cached ones before it are spoken silently, for the
    // engine's state.
    for (qsizetype i = 0; i <= needed; ++i) {
        const Chunk& chunk = *chunks_.at(indices[i]);
        pendingGroup_.append({chunk.info.index, chunk.state == Chunk::State::Cached, chunk.info.segments});
    }
}

void Exporter::dispatch() {
    while (!finished_) {
        if (pendingGroup_.isEmpty()) {
            if (feed_.atEnd() || feed_.nextIndex() >= nextToWrite_ + window_ ||
                buffered_ > kBufferBudgetBytes)
                return;
            produceGroup();
            continue;
        }
        EngineWorker* worker = freeWorker();
        if (!worker)
            return;
        for (const EngineWorker::Member& member : pendingGroup_) {
            if (member.silent)
                continue;
            Chunk& chunk = *chunks_.at(member.chunk);
            chunk.worker = worker;
            if (cache_)
                chunk.cacheEntry = cache_->begin(chunk.info.key);
        }
        worker->send(pendingGroup_);
        pendingGroup_.clear();
    }
}

void Exporter::keepOutput() {
    if (!keeping_ || keptOutput_)
        return;
    const QString name = cache_->keptOutputName();
    keptOutput_ = output_->keepAs(name) && cache_->beginKeptOutput(name);
    if (keptOutput_)
        return;
    // The cache is on another file system, say: every chunk gets a cache file after all.
    keeping_ = false;
    for (auto& [index, chunk] : chunks_) {
        if (chunk->state == Chunk::State::Done)
            cacheSpoken(*chunk);
    }
}

void Exporter::cacheSpoken(Chunk& chunk) {
    // The chunk's samples, held until it is written, go into the cache in one piece, on the cache's
    // own threads unless they are behind.
    if (cache_ &&
        !(chunk.cacheEntry && !chunk.streaming && cacheWriter_->take(chunk.cacheEntry, chunk.samples))) {
        const bool cached =
            chunk.cacheEntry &&
            (chunk.streaming || chunk.cacheEntry->append(reinterpret_cast<const char*>(chunk.samples->data()),
                                                         chunk.heldBytes())) &&
            chunk.cacheEntry->finish();
        if (!cached)
            cacheFailed_ = true;
    }
    chunk.cacheEntry.reset();
}

void Exporter::beginStreaming(Chunk& chunk) {
    const SampleBuffer& samples = *chunk.samples;
    if (!output_->beginChunk(qint64(samples.size()))) {
        fail(output_->error());
        return;
    }
    keepOutput();
    if (!keeping_ && chunk.cacheEntry &&
        !chunk.cacheEntry->append(reinterpret_cast<const char*>(samples.data()), chunk.heldBytes())) {
        chunk.cacheEntry.reset();
        cacheFailed_ = true;
    }
    if (!output_->write(samples.data(), qint64(samples.size()))) {
        fail(output_->error());
        return;
    }
    buffered_ -= chunk.reservedBytes();
    release(chunk);
    chunk.streaming = true;
}

bool Exporter::writeCached(Chunk& chunk) {
    const ChunkCache::Location where = cache_->locate(chunk.info.key);
    QFile file(where.path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(where.offset)) {
        fail(QStringLiteral("Не удалось прочитать кэш «%1».").arg(QDir::toNativeSeparators(file.fileName())));
        return false;
    }
    qint64 left = where.size >= 0 ? where.size : file.size();
    if (!output_->beginChunk(left / qint64(sizeof(qint16))))
        return false;
    keepOutput();
    SampleBuffer block(static_cast<size_t>(kCacheReadBlock));
    while (!cancelled_ && left > 0) {
        const qint64 got = file.read(reinterpret_cast<char*>(block.data()),
                                     qMin(left, kCacheReadBlock * qint64(sizeof(qint16))));
        if (got < 0) {
            fail(QStringLiteral("Не удалось прочитать кэш «%1».")
                     .arg(QDir::toNativeSeparators(file.fileName())));
            return false;
        }
        const qint64 count = got / qint64(sizeof(qint16));
        if (count == 0)
            break;
        left -= got;
        chunk.noteVoiced(block.data(), count);
        if (!output_->write(block.data(), count))
            return false;
    }
    if (chunk.earlier)
        ++chunksFromCache_;
    return true;
}

bool Exporter::writeChunk(Chunk& chunk) {
    bool written = true;
    if (chunk.state == Chunk::State::Cached) {
        written = writeCached(chunk);
    } else if (!chunk.streaming) {
        const SampleBuffer& samples = *chunk.samples;
        written = output_->beginChunk(qint64(samples.size()));
        if (written)
            keepOutput();
        written = written && output_->write(samples.data(), qint64(samples.size()));
        buffered_ -= chunk.reservedBytes();
        release(chunk);
    }
    if (written)
        written = output_->endChunk(chunk.info.caption, chunk.voicedFrom, chunk.voicedTo);
    if (!written) {
        if (!finished_)
            fail(output_->error());
        return false;
    }
    // In the kept output it is in the cache.
    if (keptOutput_ && chunk.state != Chunk::State::Crashed) {
        const qint64 offset = output_->chunkOffset();
        if (offset >= 0)
            cache_->noteKept(chunk.info.key, offset, chunk.made * qint64(sizeof(qint16)));
    }
    chunk.cacheEntry.reset();
    if (chunk.state == Chunk::State::Crashed)
        unspoken_.append({chunk.info.index, chunk.info.start, excerpt(chunk.info.caption)});
    return true;
}

bool Exporter::writeReady() {
    bool wrote = false;
    for (;;) {
        const auto found = chunks_.find(nextToWrite_);
        if (found == chunks_.end())
            break;
        Chunk& chunk = *found->second;
        if (chunk.state == Chunk::State::Speaking) {
            if (!chunk.streaming && chunk.arriving == 0 && chunk.heldBytes() > kStreamBytes)
                beginStreaming(chunk);
            break;
        }
        if (!writeChunk(chunk))
            return false;
        const int index = nextToWrite_;
        charactersDone_ = chunk.info.end;
        ++chunksWritten_;
        chunks_.erase(found);
        ++nextToWrite_;
        wrote = true;
        emit chunkWritten(index);
        if (cancelled_)
            break;
        reportProgress(false);
    }
    if (wrote)
        resumeWorkers();
    return wrote;
}

void Exporter::release(Chunk& chunk) {
    // Kept unless the cache's writer still has it.
    if (chunk.samples.use_count() == 1 && chunk.reservedBytes() > 0 &&
        spareBytes_ + chunk.reservedBytes() <= kSpareBytes) {
        chunk.samples->clear();
        spareBytes_ += chunk.reservedBytes();
        spare_.push_back(std::move(chunk.samples));
    }
    chunk.samples = std::make_shared<SampleBuffer>();
    chunk.arriving = 0;
}

void Exporter::resumeWorkers() {
    for (const auto& worker : workers_) {
        if (!worker->reading())
            worker->setReading(true);
    }
}

void Exporter::onSamples(int index, const qint16* samples, qint64 count) {
    const auto found = chunks_.find(index);
    if (finished_ || found == chunks_.end() || count <= 0)
        return;
    Chunk& chunk = *found->second;
    if (chunk.streaming) {
        chunk.noteVoiced(samples, count);
        // Nothing of it is held: the cache gets it as it comes, unless the output is kept.
        if (!keeping_ && chunk.cacheEntry &&
            !chunk.cacheEntry->append(reinterpret_cast<const char*>(samples),
                                      count * qint64(sizeof(qint16)))) {
            chunk.cacheEntry.reset();
            cacheFailed_ = true;
        }
        if (!output_->write(samples, count))
            fail(output_->error());
        return;
    }
    qint16* room = makeRoom(chunk, count);
    std::copy(samples, samples + count, room);
    chunk.arriving = 0;
    held(index, chunk, count);
}

qint16* Exporter::placeSamples(int index, qint64 count) {
    const auto found = chunks_.find(index);
    if (finished_ || found == chunks_.end() || count <= 0 || found->second->streaming)
        return nullptr;
    return makeRoom(*found->second, count);
}

void Exporter::onPlaced(int index, qint64 count) {
    const auto found = chunks_.find(index);
    if (finished_ || found == chunks_.end() || found->second->arriving != count)
        return;
    Chunk& chunk = *found->second;
    chunk.arriving = 0;
    held(index, chunk, count);
}

qint16* Exporter::makeRoom(Chunk& chunk, qint64 count) {
    if (chunk.samples->capacity() == 0 && !spare_.empty()) {
        chunk.samples = std::move(spare_.back());
        spare_.pop_back();
        spareBytes_ -= chunk.reservedBytes();
    }
    SampleBuffer& held = *chunk.samples;
    const qint64 reserved = chunk.reservedBytes();
    if (held.empty() && spokenCharacters_ > 0) {
        // Room for the whole chunk at once, from what the chunks so far made per character: growing
        // the buffer as the samples come would copy them once more on average.
        const double expected = double(chunk.info.end - chunk.info.start) * double(spokenSamples_) /
                                double(spokenCharacters_) * kRoomForChunk;
        held.reserve(size_t(qBound<double>(double(count), expected, double(kStreamBytes) / sizeof(qint16))));
    }
    const size_t had = held.size();
    held.resize(had + size_t(count));
    chunk.arriving = count;
    // The memory held, room included.
    buffered_ += chunk.reservedBytes() - reserved;
    return held.data() + had;
}

void Exporter::held(int index, Chunk& chunk, qint64 count) {
    chunk.noteVoiced(chunk.samples->data() + chunk.samples->size() - size_t(count), count);
    if (index == nextToWrite_) {
        if (chunk.heldBytes() > kStreamBytes)
            beginStreaming(chunk);
    } else if (buffered_ > kBufferBudgetBytes && chunk.worker) {
        chunk.worker->setReading(false);
    }
}

void Exporter::onDone(int index) {
    const auto found = chunks_.find(index);
    if (finished_ || found == chunks_.end())
        return;
    Chunk& chunk = *found->second;
    chunk.state = Chunk::State::Done;
    spokenSamples_ += chunk.made;
    spokenCharacters_ += chunk.info.end - chunk.info.start;
    // Into the kept output once written; a cache file of its own should the export end before.
    if (!keeping_)
        cacheSpoken(chunk);
    consecutiveCrashes_ = 0;
    pump();
}

void Exporter::onCrashed(int index) {
    const auto found = chunks_.find(index);
    if (finished_ || found == chunks_.end())
        return;
    Chunk& chunk = *found->second;
    chunk.state = Chunk::State::Crashed;
    // What it said before it died is not kept: a chunk is whole or missing (unless it was so long that
    // it was being written as it came).
    buffered_ -= chunk.reservedBytes();
    release(chunk);
    if (!chunk.streaming) {
        chunk.voicedFrom = -1;
        chunk.voicedTo = -1;
    }
    chunk.cacheEntry.reset();
    if (++consecutiveCrashes_ >= kMaxCrashesInARow) {
        fail(QStringLiteral(
                 "Речевой движок прерывается на каждом фрагменте (%1 подряд); сохранение остановлено.")
                 .arg(consecutiveCrashes_));
        return;
    }
    pump();
}

ExportProgress Exporter::currentProgress() const {
    ExportProgress progress;
    progress.charactersDone = charactersDone_;
    progress.charactersTotal = job_.text.textLength();
    progress.samplesWritten = output_ ? output_->samplesWritten() : 0;
    progress.sampleRate = sampleRate_;
    progress.elapsedMs = elapsed_.isValid() ? elapsed_.elapsed() : 0;
    progress.chunksWritten = chunksWritten_;
    progress.chunksFromCache = chunksFromCache_;
    return progress;
}

void Exporter::reportProgress(bool force) {
    const qint64 now = elapsed_.elapsed();
    if (!force && lastProgressMs_ >= 0 && now - lastProgressMs_ < kProgressIntervalMs)
        return;
    lastProgressMs_ = now;
    emit progress(currentProgress());
}

void Exporter::stopWorkers() {
    for (const auto& worker : workers_)
        worker->stop();
}

void Exporter::fail(const QString& error) {
    if (finished_)
        return;
    failure_ = error;
    finish(ExportSummary::Status::Failed);
}

void Exporter::finish(ExportSummary::Status status) {
    if (finished_)
        return;
    finished_ = true;
    stopWorkers();
    for (auto& [index, chunk] : chunks_) {
        // Spoken but not written yet; a chunk written as it came is in no cache, whole or not.
        if (keeping_ && status != ExportSummary::Status::Completed && chunk->state == Chunk::State::Done &&
            !chunk->streaming)
            cacheSpoken(*chunk);
        chunk->cacheEntry.reset();
    }
    // The chunks handed to the cache are whole: an export that goes on later uses them.
    if (cacheWriter_)
        cacheWriter_->drain();
    if (status != ExportSummary::Status::Completed && output_)
        output_->discard();
    ExportSummary summary;
    summary.status = status;
    summary.error = failure_;
    summary.targetExists = targetExists_;
    summary.progress = currentProgress();
    summary.unspoken = unspoken_;
    for (const auto& worker : workers_)
        summary.engineRestarts += worker->restarts();
    summary.cacheUnavailable = (cacheFailed_ || (cacheWriter_ && cacheWriter_->failed())) &&
                               status == ExportSummary::Status::Completed;
    summary.dictionaryCut = feed_.dictionaryCut();
    if (status == ExportSummary::Status::Completed && output_)
        summary.files = output_->files();
    emit progress(summary.progress);
    emit finished(summary);
    // This may run inside a host's frame handler: the hosts end once it has returned, on this thread,
    // and then the thread, when it is one of the export's own.
    QMetaObject::invokeMethod(
        this,
        [this] {
            workers_.clear();
            chunks_.clear();
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
}
