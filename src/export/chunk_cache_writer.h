#pragma once

#include "export/chunk_cache.h"
#include "export/sample_buffer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes finished chunks into the cache on threads of its own, so that the thread that orders and
// writes the output never waits for the cache's disk. The samples are shared with the chunk, which
// still writes them to the output; they go once both are done. What it holds is bounded: a chunk that
// finds it full is not taken, and its caller writes it itself.
class ChunkCacheWriter {
public:
    using Samples = std::shared_ptr<const SampleBuffer>;

    explicit ChunkCacheWriter(int threads);
    // Waits for every chunk taken.
    ~ChunkCacheWriter();

    // Takes the entry (and leaves it null) unless the bytes waiting are already many.
    bool take(std::unique_ptr<ChunkCache::Entry>& entry, Samples samples);
    // Returns once every chunk taken is in the cache, or has failed.
    void drain();
    // Some chunk could not be written.
    bool failed() const { return failed_; }

    static constexpr qint64 MaxWaitingBytes = 32LL << 20;

private:
    struct Job {
        std::unique_ptr<ChunkCache::Entry> entry;
        Samples samples;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    qint64 waitingBytes_ = 0;
    int busy_ = 0;
    bool stopping_ = false;
    std::atomic<bool> failed_{false};
    std::vector<std::thread> threads_;
};
