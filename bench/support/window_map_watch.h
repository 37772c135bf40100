#pragma once

#include <cstdint>

struct xcb_connection_t;

// Watches the X display named by DISPLAY for top-level windows being mapped: the moment a user first
// sees a program's window.
class WindowMapWatch {
public:
    WindowMapWatch();
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch&) = delete;
    WindowMapWatch& operator=(const WindowMapWatch&) = delete;

    bool connected() const { return connection_ != nullptr; }
    // Forgets the windows mapped so far.
    void drain();
    // Monotonic milliseconds at which the next top-level window was mapped, as the watch received it;
    // negative when none was within timeoutMs.
    double waitForMap(int timeoutMs);

private:
    xcb_connection_t* connection_ = nullptr;
};
