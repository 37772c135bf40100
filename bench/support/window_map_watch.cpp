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
