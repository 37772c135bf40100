/*
 * Hands requests from one thread to another in arrival order. pop drops cancelled ones as they
 * reach the front, so cancelling never touches the deque.
 */
#include "reading/agent/host/request_queue.h"

void RequestQueue::push(HostRequest request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void RequestQueue::cancelUpTo(uint32_t id) {
    uint32_t previous = cancelledUpTo_.load();
    // The mark only rises: after cancelUpTo(7), a late cancelUpTo(5) changes nothing.
    while (id > previous && !cancelledUpTo_.compare_exchange_weak(previous, id)) {
    }
    wake_.notify_one();
}

void RequestQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wake_.notify_one();
}

std::optional<HostRequest> RequestQueue::pop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!requests_.empty() && cancelled(requests_.front().id))
            requests_.pop_front();
        if (!requests_.empty()) {
            HostRequest request = std::move(requests_.front());
            requests_.pop_front();
            return request;
        }
        // Looked at only when the deque is empty, so requests pushed before close are still handed
        // out.
        if (closed_)
            return std::nullopt;
        wake_.wait(lock);
    }
}
