#pragma once

#include <QRect>
#include <QRectF>

// Window positions and sizes are kept in twips, 1440 to the inch; the screen draws in pixels. The scale
// comes from the screen's logical dots per inch (QScreen::logicalDotsPerInchX/Y), which the caller
// passes in so that this stays free of the window toolkit: 15 twips per pixel at 96 dpi.
class TwipScale {
public:
    static constexpr double TwipsPerInch = 1440.0;
    // Far beyond any screen, and small enough that a position plus a size still fits in an int.
    static constexpr int LargestPixels = 1 << 24;

    explicit TwipScale(double logicalDotsPerInchX = 96.0, double logicalDotsPerInchY = 96.0);

    double twipsPerPixelX() const { return x_; }
    double twipsPerPixelY() const { return y_; }

    double toTwipsX(int pixels) const { return pixels * x_; }
    double toTwipsY(int pixels) const { return pixels * y_; }
    // Rounded to the nearest pixel (halves away from zero). A value beyond LargestPixels pixels either
    // way, as a damaged stored value may be, gives LargestPixels with its sign, and one that is not a
    // number gives 0: the conversion never overflows.
    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;

    QRectF toTwips(const QRect& pixels) const;
    QRect toPixels(const QRectF& twips) const;

private:
    double x_;
    double y_;
};
