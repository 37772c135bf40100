#include "document/point_size_fitting.h"

#include <QFontMetrics>

#include <cmath>

namespace {
constexpr double kStep = 0.5;
} // namespace

QFont fitPointSize(const QFont& start, const QList<CaptionRoom>& captions, double smallestPoints) {
    const double startPoints = start.pointSizeF();
    if (startPoints <= 0)
        return start;
    const auto sizeAt = [&](int steps) {
        return startPoints - steps * kStep;
    };
    // How far over its room the tightest caption runs at a size: 1 or less fits.
    const auto overrunAt = [&](int steps) {
        QFont candidate = start;
        candidate.setPointSizeF(sizeAt(steps));
        const QFontMetrics metrics(candidate);
        double worst = 0;
        for (const CaptionRoom& caption : captions) {
            const int width = metrics.horizontalAdvance(caption.text);
            if (caption.room > 0)
                worst = qMax(worst, double(width) / caption.room);
            else if (width > caption.room)
                worst = HUGE_VAL;
            if (caption.heightRoom > 0)
                worst = qMax(worst, double(metrics.height()) / caption.heightRoom);
        }
        return worst;
    };
    int lastStep = 0;
    while (sizeAt(lastStep + 1) >= smallestPoints)
        ++lastStep;

    // Each size measured is a font lookup, the dear part. Text width grows with the point size, so the
    // overrun at the start tells about where the fitting size lies; the neighbouring steps settle it
    // against hinting and rounding.
    int steps = 0;
    const double startOverrun = overrunAt(0);
    if (startOverrun > 1 && lastStep > 0) {
        const double guess =
            std::isinf(startOverrun) ? lastStep : (startPoints - startPoints / startOverrun) / kStep;
        steps = qBound(1, int(std::ceil(guess)), lastStep);
        if (overrunAt(steps) <= 1) {
            while (steps > 1 && overrunAt(steps - 1) <= 1)
                --steps;
        } else {
            while (steps < lastStep && overrunAt(steps + 1) > 1)
                ++steps;
            if (steps < lastStep)
                ++steps;
        }
    }
    QFont fitted = start;
    fitted.setPointSizeF(sizeAt(steps));
    return fitted;
}
