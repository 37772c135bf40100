#pragma once

#include <cstdint>
#include <optional>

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
    // Monotonic milliseconds at which ink was first seen in the middle of the window last mapped (its
    // part from 35 % to 85 % of its height, 2 % to 90 % of its width: the text view's, below the tool
    // bar, above the status bar, left of the scroll bar): dark pixels enough for a line of text on a light
    // background covering half of it or more (not the dark of a window not yet drawn), looked
    // at by reading the window's pixels back from the display whenever it is drawn into: the moment
    // the display told of the drawing. Negative when none came within timeoutMs.
    double waitForInk(int timeoutMs);

private:
    std::optional<bool> inkIn(int16_t x, int16_t y, uint16_t width, uint16_t height);

    xcb_connection_t* connection_ = nullptr;
    uint32_t mapped_ = 0;
};
