#include "mainwindow/start_in_advance.h"

#include <QDBusConnection>
#include <QFontMetrics>
#include <QGuiApplication>

SessionBusInAdvance::SessionBusInAdvance()
    : connecting_([] { QDBusConnection::sessionBus(); }) {}

SessionBusInAdvance::~SessionBusInAdvance() {
    connecting_.join();
}

void loadApplicationFontInAdvance() {
    // Cyrillic and Latin letters and the space: the scripts of the menus, captions and status bar.
    QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Файл File"));
}
