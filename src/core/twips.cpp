/*
 * Fixes the twips per pixel of each axis at construction, 1440 / 120 = 12 at 120 dpi; later
 * conversions only multiply or divide by them.
 */
#include "core/twips.h"

#include <algorithm>
#include <cmath>

namespace {

// A screen that reports no resolution (a headless one may) counts as the usual 96 dpi.
double perPixel(double logicalDotsPerInch) {
    return TwipScale::TwipsPerInch / (logicalDotsPerInch > 0.0 ? logicalDotsPerInch : 96.0);
}

int roundedPixels(double pixels) {
    // Tested first because clamp would let NaN through, and casting NaN or a double beyond int's
    // range is undefined.
    if (std::isnan(pixels))
        return 0;
    return int(
        std::round(std::clamp(pixels, -double(TwipScale::LargestPixels), double(TwipScale::LargestPixels))));
}

} // namespace

TwipScale::TwipScale(double logicalDotsPerInchX, double logicalDotsPerInchY)
    : x_(perPixel(logicalDotsPerInchX))
    , y_(perPixel(logicalDotsPerInchY)) {}

int TwipScale::toPixelsX(double twips) const {
    return roundedPixels(twips / x_);
}

int TwipScale::toPixelsY(double twips) const {
    return roundedPixels(twips / y_);
}

QRectF TwipScale::toTwips(const QRect& pixels) const {
    return QRectF(toTwipsX(pixels.x()), toTwipsY(pixels.y()), toTwipsX(pixels.width()),
                  toTwipsY(pixels.height()));
}

// Position and size are rounded separately: at 15 twips per pixel, x 7 and width 7 both give 0,
// though their sum 14 would give 1.
QRect TwipScale::toPixels(const QRectF& twips) const {
    return QRect(toPixelsX(twips.x()), toPixelsY(twips.y()), toPixelsX(twips.width()),
                 toPixelsY(twips.height()));
}
