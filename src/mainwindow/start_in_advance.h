#pragma once

#include <thread>

// Two waits of the window's first show, begun before the window is built.

// The window's first accessibility event connects the program to the session bus and waits for it
// (where there is no bus, for the bus library's attempt to start one: a few milliseconds). Connected
// from a thread of its own while the window is built, little of that wait is left to the window's
// thread. Needs the application object; waits for the attempt to end when it goes.
class SessionBusInAdvance {
public:
    SessionBusInAdvance();
    ~SessionBusInAdvance();
    SessionBusInAdvance(const SessionBusInAdvance&) = delete;
    SessionBusInAdvance& operator=(const SessionBusInAdvance&) = delete;

private:
    std::thread connecting_;
};

// Loads the font database and the application font for the scripts of the window's captions, as the
// window's first widget would: done while the bus connects, the widgets find them loaded.
void loadApplicationFontInAdvance();
