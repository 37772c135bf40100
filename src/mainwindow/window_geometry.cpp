#include "mainwindow/window_geometry.h"

#include "core/containment.h"
#include "core/twips.h"
#include "core/vb_conversions.h"
#include "mainwindow/settings_store.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <algorithm>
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

QRect TitleBar(const QRect& frame) {
    return QRect(frame.x(), frame.y(), frame.width(),
                 std::min(frame.height(), WindowGeometry::TitleBarHeight));
}

qint64 Area(const QRect& rect) {
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// Squared distance between two rectangles; 0 when they touch or overlap.
qint64 DistanceSquared(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

const QRect& ScreenFor(const QRect& frame, const QList<QRect>& screens) {
    const auto most = [&](const QRect& part) {
        return std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
            return Area(a.intersected(part)) < Area(b.intersected(part));
        });
    };
    for (const QRect& part : {TitleBar(frame), frame}) {
        const auto screen = most(part);
        if (Area(screen->intersected(part)) > 0)
            return *screen;
    }
    return *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return DistanceSquared(a, frame) < DistanceSquared(b, frame);
    });
}

void MakeUsable(QWidget& window, RequestedOuterSize& requested) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect frame = window.frameGeometry();
    const QRect usable = WindowGeometry::UsableFrame(frame, screens);
    if (usable.width() != frame.width()) {
        SetOuterWidth(window, usable.width());
        requested.width = usable.width();
    }
    if (usable.height() != frame.height()) {
        SetOuterHeight(window, usable.height());
        requested.height = usable.height();
    }
    if (usable.topLeft() != frame.topLeft())
        window.move(usable.topLeft());
}

} // namespace

QRect WindowGeometry::UsableFrame(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frame;
    const QRect& screen = ScreenFor(frame, screens);
    QRect usable(frame.topLeft(), frame.size().expandedTo(MinimumSize).boundedTo(screen.size()));
    QRegion uncovered(TitleBar(usable));
    for (const QRect& each : screens)
        uncovered -= each;
    if (uncovered.isEmpty())
        return usable;
    usable.moveLeft(
        std::clamp(usable.left(), screen.left(), screen.left() + screen.width() - usable.width()));
    usable.moveTop(std::clamp(usable.top(), screen.top(), screen.top() + screen.height() - usable.height()));
    return usable;
}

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
    Contained([&] { MakeUsable(window, requested); });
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
