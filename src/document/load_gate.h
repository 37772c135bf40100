#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds a load's reading back until it is opened, or at most for a bound counted from the gate's making.
// At startup the greeting's first sound and a large stored file's reading would share the machine: read
// at the same time, a 100 MB file kept the greeting some 30 ms later than at an empty start.
class LoadGate {
public:
    explicit LoadGate(std::chrono::milliseconds bound);

    // Lets the reading go; any thread, any number of times.
    void open();
    // Returns once open or once the bound has passed, whichever comes first.
    void wait();

private:
    const std::chrono::steady_clock::time_point until_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};
