#pragma once

#include <QString>
#include <optional>

class QWidget;

// The outer size that the restore asked for, in pixels, for each value that was applied. Before the
// window is first shown its frame is not known, so the restore sizes the client area; once the window
// system has framed it, KeepOuterSize takes the frame off again.
struct RequestedOuterSize {
    std::optional<int> width;
    std::optional<int> height;
};

// The main window's outer rectangle (caption and borders included) in twips, as stored under "Top",
// "Left", "Width" and "Height".
class WindowGeometry {
public:
    // Each value read and applied as a contained step of its own: empty gives 0 for the edges and half
    // the screen for the sizes; a text that does not convert leaves that one value as it was.
    static RequestedOuterSize Restore(QWidget& window, const QString& app, const QString& section);
    // Resizes a framed window so that its outer size is the one requested; false while the window has no
    // frame yet (or none at all, as without a window manager).
    static bool KeepOuterSize(QWidget& window, const RequestedOuterSize& requested);
    // Stores the four values; a failing write throws.
    static void SaveTop(const QWidget& window, const QString& app, const QString& section);
    static void SaveLeft(const QWidget& window, const QString& app, const QString& section);
    static void SaveWidth(const QWidget& window, const QString& app, const QString& section);
    static void SaveHeight(const QWidget& window, const QString& app, const QString& section);
};
