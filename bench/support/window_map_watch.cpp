#include "support/window_map_watch.h"

#include "support/process_clock.h"

#include <poll.h>
#include <xcb/damage.h>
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

// Whether the strip of the window holds dark pixels enough for a line of text on a light background
// covering half of it or more (a window not yet drawn is dark all over); nullopt when it cannot be read.
std::optional<bool> WindowMapWatch::inkIn(int16_t x, int16_t y, uint16_t width, uint16_t height) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, mapped_, x, y, width, height, ~0u),
        nullptr);
    if (!image)
        return std::nullopt;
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
    return ink >= inkPixels && paper * 2 >= length / 4;
}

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
    // The pixels are read back when the display says the window has been drawn into (its damage): read
    // back every couple of milliseconds instead, the readings kept the display busy and late by up to
    // their interval.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!extension || !extension->present)
        return -1;
    std::free(xcb_damage_query_version_reply(
        connection_,
        xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    const uint32_t damage = xcb_generate_id(connection_);
    xcb_damage_create(connection_, damage, mapped_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    const uint8_t damageNotify = extension->first_event + XCB_DAMAGE_NOTIFY;
    double result = -1;
    // Looked at once at first, for what was drawn before the damage was watched; then at each notice.
    bool look = true;
    double drawnAt = 0;
    while (true) {
        if (look) {
            // Drawing from here on is told again.
            xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
            const std::optional<bool> ink = inkIn(x, y, width, height);
            if (!ink)
                break;
            if (*ink) {
                result = drawnAt > 0 ? drawnAt : monotonicMs();
                break;
            }
            look = false;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == damageNotify &&
                reinterpret_cast<xcb_damage_notify_event_t*>(event)->damage == damage && !look) {
                look = true;
                drawnAt = monotonicMs();
            }
            std::free(event);
        }
        if (look)
            continue;
        const double left = deadline - monotonicMs();
        if (left <= 0 || xcb_connection_has_error(connection_))
            break;
        xcb_flush(connection_);
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&descriptor, 1, int(left) + 1);
    }
    xcb_damage_destroy(connection_, damage);
    xcb_flush(connection_);
    return result;
}
