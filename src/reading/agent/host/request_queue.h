#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct HostSegment {
    uint32_t kind = 0;
    int rate = 0;
    int pitch = 0;
    int volume = 0;
    std::string voice;
    std::string text;
    int mark = 0;
};

struct HostRequest {
    uint32_t id = 0;
    // A group of requests for one copy of the engine (SpeakIsolated); segments are then empty.
    bool isolated = false;
    std::vector<HostRequest> group;
    // Spoken for the engine's state only; nothing is written.
    bool silent = false;
    std::vector<HostSegment> segments;
};

// Requests handed from the stdin reader to the synthesis thread, and the cancel mark that the
// engine callback polls.
class RequestQueue {
public:
    void push(HostRequest request);
    void cancelUpTo(uint32_t id);
    void close();
    // Blocks until a live request is queued; nothing once the input has closed.
    std::optional<HostRequest> pop();
    bool cancelled(uint32_t id) const { return id <= cancelledUpTo_.load(std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<HostRequest> requests_;
    bool closed_ = false;
    std::atomic<uint32_t> cancelledUpTo_{0};
};
