#include "mainwindow/window_geometry.h"

#include "core/containment.h"
#include "core/twips.h"
#include "core/vb_conversions.h"
#include "mainwindow/settings_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

TwipScale ScaleOf(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return TwipScale();
    return TwipScale(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
}

QSize ScreenPixels(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Outer frame size minus the client size, in pixels (zero before the window system has framed it).
QSize FrameExtra(const QWidget& window) {
    return window.frameGeometry().size() - window.size();
}

void SetOuterWidth(QWidget& window, int pixels) {
    window.resize(std::max(1, pixels - FrameExtra(window).width()), window.height());
}

void SetOuterHeight(QWidget& window, int pixels) {
    window.resize(window.width(), std::max(1, pixels - FrameExtra(window).height()));
}

} // namespace

RequestedOuterSize WindowGeometry::Restore(QWidget& window, const QString& app, const QString& section) {
    RequestedOuterSize requested;
    const TwipScale scale = ScaleOf(window);
    const QSize screen = ScreenPixels(window);
    Contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Top"));
        const float top = text.isEmpty() ? 0.0f : CSng(text);
        window.move(window.frameGeometry().x(), scale.toPixelsY(top));
    });
    Contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Left"));
        const float left = text.isEmpty() ? 0.0f : CSng(text);
        window.move(scale.toPixelsX(left), window.frameGeometry().y());
    });
    Contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Width"));
        const double width = text.isEmpty() ? double(qint64(std::lround(scale.toTwipsX(screen.width()))) / 2)
                                            : double(CSng(text));
        SetOuterWidth(window, scale.toPixelsX(width));
        requested.width = scale.toPixelsX(width);
    });
    Contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Height"));
        const double height = text.isEmpty()
                                  ? double(qint64(std::lround(scale.toTwipsY(screen.height()))) / 2)
                                  : double(CSng(text));
        SetOuterHeight(window, scale.toPixelsY(height));
        requested.height = scale.toPixelsY(height);
    });
    return requested;
}

bool WindowGeometry::KeepOuterSize(QWidget& window, const RequestedOuterSize& requested) {
    if (FrameExtra(window).isNull())
        return false;
    if (requested.width)
        SetOuterWidth(window, *requested.width);
    if (requested.height)
        SetOuterHeight(window, *requested.height);
    return true;
}

void WindowGeometry::SaveTop(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Top"),
                SingleToText(float(ScaleOf(window).toTwipsY(window.frameGeometry().y()))));
}

void WindowGeometry::SaveLeft(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Left"),
                SingleToText(float(ScaleOf(window).toTwipsX(window.frameGeometry().x()))));
}

void WindowGeometry::SaveWidth(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Width"),
                SingleToText(float(ScaleOf(window).toTwipsX(window.frameGeometry().width()))));
}

void WindowGeometry::SaveHeight(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Height"),
                SingleToText(float(ScaleOf(window).toTwipsY(window.frameGeometry().height()))));
}
