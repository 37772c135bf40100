#pragma once

#include <QString>

class QWidget;

// The main window's outer rectangle (caption and borders included) in twips, as stored under "Top",
// "Left", "Width" and "Height".
class WindowGeometry {
public:
    // Each value read and applied as a contained step of its own: empty gives 0 for the edges and half
    // the screen for the sizes; a text that does not convert leaves that one value as it was.
    static void Restore(QWidget& window, const QString& app, const QString& section);
    // Stores the four values; a failing write throws.
    static void SaveTop(const QWidget& window, const QString& app, const QString& section);
    static void SaveLeft(const QWidget& window, const QString& app, const QString& section);
    static void SaveWidth(const QWidget& window, const QString& app, const QString& section);
    static void SaveHeight(const QWidget& window, const QString& app, const QString& section);
};
