/*
 * Waiters sleep until the flag is set under the mutex or the deadline passes; an earlier open() is
 * not missed.
 */
#include "document/load_gate.h"

LoadGate::LoadGate(std::chrono::milliseconds bound)
    : until_(std::chrono::steady_clock::now() + bound) {}

void LoadGate::open() {
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

void LoadGate::wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_until(lock, until_, [this] { return open_; });
}
