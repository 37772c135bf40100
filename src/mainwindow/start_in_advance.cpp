#include "mainwindow/start_in_advance.h"

#include <QDBusConnection>
#include <QFontMetrics>
#include <QGuiApplication>

#include <system_error>

SessionBusInAdvance::SessionBusInAdvance() {
    try {
        connecting_ = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to be had: the first accessibility event connects, as it would.
    }
}

SessionBusInAdvance::~SessionBusInAdvance() {
    if (connecting_.joinable())
        connecting_.join();
}

void loadApplicationFontInAdvance() {
    // Cyrillic and Latin letters and the space: the scripts of the menus, captions and status bar.
    QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Файл File"));
}
