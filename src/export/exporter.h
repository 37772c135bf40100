#pragma once

#include "export/chunk_cache.h"
#include "export/chunk_cache_writer.h"
#include "export/chunk_feed.h"
#include "export/engine_worker.h"
#include "export/export_job.h"
#include "export/export_output.h"
#include "export/export_progress.h"

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

// Saves a text as speech: cuts it into chunks as reading does, has several engine hosts speak them at
// once, and writes their samples in order into the output. Chunks already in the cache are not spoken
// again; every chunk spoken goes into the cache as it comes, so an interrupted export can go on. Memory
// is bounded whatever the book's length: a host whose chunk cannot be written yet is paused once the
// chunks waiting hold enough samples.
//
// Lives on one thread, whose event loop runs the hosts' sockets; cancel() may be called from any thread.
class Exporter : public QObject {
    Q_OBJECT
public:
    explicit Exporter(ExportJob job, QObject* parent = nullptr);
    ~Exporter() override;

    // Begins the work; finished follows, once.
    void start();
    // Thread-safe: the export stops, leaving no file (the cache keeps what was spoken).
    void cancel();

    bool cancelRequested() const { return cancelled_; }
    // The number of hosts used at most.
    int jobs() const { return jobs_; }
    // Hosts when the job names none: one per core and one more, up to 16. A host waits now and then
    // (for its next group, for its copy of the engine to start), and with one per core a core stood idle
    // 8-15 % of the time. Beyond 16 the machine sets the pace (15 copies of the engine alone each ran a
    // third slower here than one), while each host and the chunks it has in flight still cost memory.
    static int defaultJobs();

signals:
    // Now and then while it runs, and once at the end.
    void progress(const ExportProgress& progress);
    // Every chunk, as soon as its samples are in the output (before the progress that counts it).
    void chunkWritten(int index);
    void finished(const ExportSummary& summary);

private:
    struct Chunk;

    void pump();
    void dispatch();
    void produceGroup();
    bool writeReady();
    bool writeChunk(Chunk& chunk);
    bool writeCached(Chunk& chunk);
    void beginStreaming(Chunk& chunk);
    void keepOutput();
    void cacheSpoken(Chunk& chunk);
    EngineWorker* freeWorker();
    EngineWorker* startWorker();
    void onReady(int sampleRate);
    void onSamples(int index, const qint16* samples, qint64 count);
    // Room at the end of a chunk's held samples for count more, received there; null when they are to
    // come through onSamples.
    qint16* placeSamples(int index, qint64 count);
    void onPlaced(int index, qint64 count);
    qint16* makeRoom(Chunk& chunk, qint64 count);
    // After count samples were added to a chunk's held ones.
    void held(int index, Chunk& chunk, qint64 count);
    void onDone(int index);
    void onCrashed(int index);
    // Drops a chunk's samples, keeping its buffer for another chunk.
    void release(Chunk& chunk);
    void resumeWorkers();
    void reportProgress(bool force);
    ExportProgress currentProgress() const;
    void fail(const QString& error);
    void finish(ExportSummary::Status status);
    void stopWorkers();
    bool prepare();

    ExportJob job_;
    ChunkFeed feed_;
    int jobs_ = 1;
    int window_ = 8;
    std::vector<std::unique_ptr<EngineWorker>> workers_;
    std::map<int, std::unique_ptr<Chunk>> chunks_; // produced, not yet written
    QList<EngineWorker::Member> pendingGroup_;     // produced, waiting for a host
    int nextToWrite_ = 0;
    int sampleRate_ = 0;
    std::unique_ptr<ExportOutput> output_;
    std::unique_ptr<ChunkCache> cache_;
    // After the cache: its threads end before the cache's lock goes.
    std::unique_ptr<ChunkCacheWriter> cacheWriter_;
    bool cacheFailed_ = false;
    // The output is to be kept in the cache, holding the chunks written (a WAV file), rather than every
    // chunk getting a cache file; keptOutput_ once it is.
    bool keeping_ = false;
    bool keptOutput_ = false;
    qint64 buffered_ = 0; // bytes of samples held for chunks not yet written
    std::vector<std::shared_ptr<SampleBuffer>> spare_;
    qint64 spareBytes_ = 0;
    // Of the chunks spoken so far: the samples they made and their characters.
    qint64 spokenSamples_ = 0;
    qint64 spokenCharacters_ = 0;
    int consecutiveCrashes_ = 0;
    QList<UnspokenChunk> unspoken_;
    QString failure_;
    bool targetExists_ = false;
    int chunksWritten_ = 0;
    int chunksFromCache_ = 0;
    qint64 charactersDone_ = 0;
    QElapsedTimer elapsed_;
    qint64 lastProgressMs_ = -1;
    std::atomic<bool> cancelled_{false};
    bool finished_ = false;
    bool pumping_ = false;
    bool pumpAgain_ = false;
};
