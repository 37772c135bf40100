#include "support/window_map_watch.h"

#include "support/process_clock.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>

WindowMapWatch::WindowMapWatch() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    connection_ = connection;
}

WindowMapWatch::~WindowMapWatch() {
    if (connection_)
        xcb_disconnect(connection_);
}

void WindowMapWatch::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

double WindowMapWatch::waitForMap(int timeoutMs) {
    const double deadline = monotonicMs() + timeoutMs;
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            if (mapped)
                mapped_ = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (mapped)
                return monotonicMs();
        }
        const double left = deadline - monotonicMs();
        if (left <= 0 || xcb_connection_has_error(connection_))
            return -1;
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&descriptor, 1, int(left) + 1);
    }
}

namespace {

// Pixels darker than this (the mean of red, green and blue) are ink on the view's light background,
// lighter than paperLevel the background.
constexpr int inkLevel = 160;
constexpr int paperLevel = 220;
// A line of text in the strip leaves hundreds of them; a caret or a frame line a few.
constexpr int inkPixels = 300;

} // namespace

double WindowMapWatch::waitForInk(int timeoutMs) {
    const double deadline = monotonicMs() + timeoutMs;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, mapped_), nullptr);
    if (!geometry)
        return -1;
    const int16_t x = int16_t(geometry->width * 2 / 100);
    const int16_t y = int16_t(geometry->height * 35 / 100);
    const uint16_t width = uint16_t(geometry->width * 88 / 100);
    const uint16_t height = uint16_t(geometry->height * 50 / 100);
    std::free(geometry);
    while (monotonicMs() < deadline) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, mapped_, x, y, width, height, ~0u),
            nullptr);
        if (!image)
            return -1;
        const double seen = monotonicMs();
        // 24-bit depth: four bytes a pixel, blue, green, red, unused.
        const uint8_t* pixels = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        int ink = 0;
        int paper = 0;
        for (int i = 0; i + 3 < length; i += 4) {
            const int level = pixels[i] + pixels[i + 1] + pixels[i + 2];
            ink += level < 3 * inkLevel;
            paper += level > 3 * paperLevel;
        }
        std::free(image);
        // Text on its background; a window not yet drawn is dark all over.
        if (ink >= inkPixels && paper * 2 >= length / 4)
            return seen;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 2);
    }
    return -1;
}
