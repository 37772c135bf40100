/*
 * Worker threads share one queue under a mutex: take() hands a chunk over or refuses it at once,
 * run() writes it with the lock released, and the destructor joins the threads only after the
 * queue is empty.
 */
#include "export/chunk_cache_writer.h"

ChunkCacheWriter::ChunkCacheWriter(int threads) {
    for (int i = 0; i < qMax(1, threads); ++i)
        threads_.emplace_back([this] { run(); });
}

ChunkCacheWriter::~ChunkCacheWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool ChunkCacheWriter::take(std::unique_ptr<ChunkCache::Entry>& entry, Samples samples) {
    const qint64 bytes = qint64(samples->size() * sizeof(qint16));
    {
        std::lock_guard lock(mutex_);
        // With nothing waiting a chunk of any size is taken, so one above the bound can still get
        // in. With 20 MiB waiting, 12 MiB more fits and 13 MiB does not.
        if (waitingBytes_ > 0 && waitingBytes_ + bytes > MaxWaitingBytes)
            return false;
        waitingBytes_ += bytes;
        jobs_.push_back({std::move(entry), std::move(samples)});
    }
    wake_.notify_one();
    return true;
}

void ChunkCacheWriter::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

void ChunkCacheWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping still writes what was taken: each is a whole chunk an interrupted export can use.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        const qint64 bytes = qint64(job.samples->size() * sizeof(qint16));
        const bool written = job.entry->append(reinterpret_cast<const char*>(job.samples->data()), bytes) &&
                             job.entry->finish();
        if (!written)
            failed_ = true;
        // Lets go of the entry and the samples before their bytes stop counting, and while the
        // lock is free for others.
        job = Job();
        lock.lock();
        waitingBytes_ -= bytes;
        --busy_;
        if (jobs_.empty() && busy_ == 0)
            idle_.notify_all();
    }
}
