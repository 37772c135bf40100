/*
 * Restores the main window's position and size from the settings and saves them back, converting
 * between the stored twips and the screen's pixels. restore applies the four values one by one,
 * then lets usableFrame correct the resulting frame against the available screens. It returns the
 * outer size it asked for, because the frame's own thickness may not be known yet; keepOuterSize
 * applies that size again once it is. Stored sizes are those of the outer frame, whereas
 * QWidget::resize takes the client size, so the two setOuter functions subtract the difference.
 */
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

TwipScale scaleOf(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return TwipScale();
    return TwipScale(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY());
}

QSize screenPixels(const QWidget& window) {
    // With no screen at all, a fixed size stands in, so the default width and height still have
    // something to be half of.
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Outer frame size minus the client size, in pixels (zero before the window system has framed it).
QSize frameExtra(const QWidget& window) {
    return window.frameGeometry().size() - window.size();
}

void setOuterWidth(QWidget& window, int pixels) {
    // An outer width of 800 with 10 pixels of frame gives a client width of 790; the lower bound
    // keeps a tiny stored value from asking for zero or less.
    window.resize(std::max(1, pixels - frameExtra(window).width()), window.height());
}

void setOuterHeight(QWidget& window, int pixels) {
    window.resize(window.width(), std::max(1, pixels - frameExtra(window).height()));
}

QRect titleBar(const QRect& frame) {
    return QRect(frame.x(), frame.y(), frame.width(),
                 std::min(frame.height(), WindowGeometry::TitleBarHeight));
}

qint64 area(const QRect& rect) {
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// Squared distance between two rectangles; 0 when they touch or overlap.
qint64 distanceSquared(const QRect& a, const QRect& b) {
    // At most one of the two differences is positive, the one on the side where the gap lies.
    // Squares in 64 bits are enough to compare distances, without a root or an overflow.
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// Picks the screen showing most of the title bar, else most of the frame, else the nearest one; on
// a tie the earlier in the list wins. The list must not be empty, and the result refers into it.
// With screens 1920 wide side by side, a frame at x 1800 and 800 wide has 120 pixels on the first
// and 680 on the second, so the second is chosen.
const QRect& screenFor(const QRect& frame, const QList<QRect>& screens) {
    const auto most = [&](const QRect& part) {
        return std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
            return area(a.intersected(part)) < area(b.intersected(part));
        });
    };
    for (const QRect& part : {titleBar(frame), frame}) {
        const auto screen = most(part);
        if (area(screen->intersected(part)) > 0)
            return *screen;
    }
    return *std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return distanceSquared(a, frame) < distanceSquared(b, frame);
    });
}

// A corrected size also goes into requested; otherwise keepOuterSize would later bring back the
// size rejected here.
void makeUsable(QWidget& window, RequestedOuterSize& requested) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect frame = window.frameGeometry();
    const QRect usable = WindowGeometry::usableFrame(frame, screens);
    if (usable.width() != frame.width()) {
        setOuterWidth(window, usable.width());
        requested.width = usable.width();
    }
    if (usable.height() != frame.height()) {
        setOuterHeight(window, usable.height());
        requested.height = usable.height();
    }
    if (usable.topLeft() != frame.topLeft())
        window.move(usable.topLeft());
}

} // namespace

QRect WindowGeometry::usableFrame(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frame;
    const QRect& screen = screenFor(frame, screens);
    // The screen's bound comes last, so it wins over MinimumSize on a small screen. The width and
    // height therefore never exceed the screen's, which keeps the upper limits of the clamps below
    // from falling under the lower ones.
    QRect usable(frame.topLeft(), frame.size().expandedTo(MinimumSize).boundedTo(screen.size()));
    // What remains of the title bar after every screen is taken away. A bar lying across two
    // adjoining screens leaves nothing, so such a window stays where it was.
    QRegion uncovered(titleBar(usable));
    for (const QRect& each : screens)
        uncovered -= each;
    if (uncovered.isEmpty())
        return usable;
    // On a screen from 0 to 1920, a window 800 wide at 1500 moves to 1120, where its right edge
    // meets the screen's.
    usable.moveLeft(
        std::clamp(usable.left(), screen.left(), screen.left() + screen.width() - usable.width()));
    usable.moveTop(std::clamp(usable.top(), screen.top(), screen.top() + screen.height() - usable.height()));
    return usable;
}

// Each value is read and applied in a contained step of its own, so one that does not convert
// leaves that part of the window as it is and the others still take effect. For width and height,
// the field of requested then stays unset too.
RequestedOuterSize WindowGeometry::restore(QWidget& window, const QString& app, const QString& section) {
    RequestedOuterSize requested;
    const TwipScale scale = scaleOf(window);
    const QSize screen = screenPixels(window);
    contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Top"));
        const float top = text.isEmpty() ? 0.0f : CSng(text);
        // Only y changes here; x is taken from the present frame and set by the next step.
        window.move(window.frameGeometry().x(), scale.toPixelsY(top));
    });
    contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Left"));
        const float left = text.isEmpty() ? 0.0f : CSng(text);
        window.move(scale.toPixelsX(left), window.frameGeometry().y());
    });
    contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Width"));
        // Nothing stored means half the screen, halved as whole twips: 1920 pixels at 96 dots per
        // inch are 28800 twips, giving 14400, or 960 pixels.
        const double width = text.isEmpty() ? double(qint64(std::lround(scale.toTwipsX(screen.width()))) / 2)
                                            : double(CSng(text));
        setOuterWidth(window, scale.toPixelsX(width));
        requested.width = scale.toPixelsX(width);
    });
    contained([&] {
        const QString text = GetSetting(app, section, QStringLiteral("Height"));
        const double height = text.isEmpty()
                                  ? double(qint64(std::lround(scale.toTwipsY(screen.height()))) / 2)
                                  : double(CSng(text));
        setOuterHeight(window, scale.toPixelsY(height));
        requested.height = scale.toPixelsY(height);
    });
    // Runs last, since it judges the frame that all four values have produced.
    contained([&] { makeUsable(window, requested); });
    return requested;
}

// Returns false and changes nothing while frame and client sizes are equal, since the subtraction
// would have nothing to work with; true means the requested sizes have been applied.
bool WindowGeometry::keepOuterSize(QWidget& window, const RequestedOuterSize& requested) {
    if (frameExtra(window).isNull())
        return false;
    if (requested.width)
        setOuterWidth(window, *requested.width);
    if (requested.height)
        setOuterHeight(window, *requested.height);
    return true;
}

// Stores the frame's position, the counterpart of the move in restore, as single-precision text
// that CSng reads back there.
void WindowGeometry::saveTop(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Top"),
                singleToText(float(scaleOf(window).toTwipsY(window.frameGeometry().y()))));
}

void WindowGeometry::saveLeft(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Left"),
                singleToText(float(scaleOf(window).toTwipsX(window.frameGeometry().x()))));
}

// The outer width, not the client's: restore subtracts the frame again, so storing the client
// width would shrink the window at each start.
void WindowGeometry::saveWidth(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Width"),
                singleToText(float(scaleOf(window).toTwipsX(window.frameGeometry().width()))));
}

void WindowGeometry::saveHeight(const QWidget& window, const QString& app, const QString& section) {
    SaveSetting(app, section, QStringLiteral("Height"),
                singleToText(float(scaleOf(window).toTwipsY(window.frameGeometry().height()))));
}
