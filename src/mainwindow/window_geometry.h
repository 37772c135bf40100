#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

// The outer size that the restore asked for, in pixels, for each value that was applied. Before the
// window is first shown its frame is not known, so the restore sizes the client area; once the window
// system has framed it, keepOuterSize takes the frame off again.
struct RequestedOuterSize {
    std::optional<int> width;
    std::optional<int> height;
};

// The main window's outer rectangle (caption and borders included) in twips, as stored under "Top",
// "Left", "Width" and "Height".
class WindowGeometry {
public:
    // Each value read and applied as a contained step of its own: empty gives 0 for the edges and half
    // the screen for the sizes; a text that does not convert leaves that one value as it was. Then the
    // window is made usable on the screens there are (usableFrame), since stored values can be anything.
    static RequestedOuterSize restore(QWidget& window, const QString& app, const QString& section);

    // The smallest outer size a restored window gets: room for the toolbar's buttons and a few lines.
    static constexpr QSize MinimumSize{320, 240};
    // The strip at the top of the outer rectangle that must lie on a screen for the user to reach the
    // window's title bar.
    static constexpr int TitleBarHeight = 32;
    // An outer rectangle (pixels) made usable on screens with the given available areas: its size at
    // least MinimumSize and at most the area of its screen, which is the one holding most of its title
    // bar, else most of it, else the nearest. A rectangle whose title bar lies on the screens keeps its
    // place; any other is moved onto its screen, as little as it takes.
    static QRect usableFrame(const QRect& frame, const QList<QRect>& screens);
    // Resizes a framed window so that its outer size is the one requested; false while the window has no
    // frame yet (or none at all, as without a window manager).
    static bool keepOuterSize(QWidget& window, const RequestedOuterSize& requested);
    // Stores the four values; a failing write throws.
    static void saveTop(const QWidget& window, const QString& app, const QString& section);
    static void saveLeft(const QWidget& window, const QString& app, const QString& section);
    static void saveWidth(const QWidget& window, const QString& app, const QString& section);
    static void saveHeight(const QWidget& window, const QString& app, const QString& section);
};
