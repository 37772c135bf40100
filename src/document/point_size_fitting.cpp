#include "document/point_size_fitting.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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
    // How far over its room the tightest caption runs at a size: 1 or less fits. Measuring a caption is
    // dear: where only fitting or not matters, the first caption over its room settles it, and the
    // captions are tried tightest first (as at the start size).
    std::vector<std::pair<double, qsizetype>> order;
    const auto overrunAt = [&](int steps, bool anyOver) {
        QFont candidate = start;
        candidate.setPointSizeF(sizeAt(steps));
        const QFontMetrics metrics(candidate);
        double worst = 0;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            const CaptionRoom& caption = captions[anyOver ? order[i].second : i];
            const int width = metrics.horizontalAdvance(caption.text);
            double overrun = 0;
            if (caption.room > 0)
                overrun = double(width) / caption.room;
            else if (width > caption.room)
                overrun = HUGE_VAL;
            if (caption.heightRoom > 0)
                overrun = qMax(overrun, double(metrics.height()) / caption.heightRoom);
            worst = qMax(worst, overrun);
            if (!anyOver)
                order.emplace_back(-overrun, i);
            else if (worst > 1)
                break;
        }
        return worst;
    };
    const auto fitsAt = [&](int steps) {
        return overrunAt(steps, true) <= 1;
    };
    int lastStep = 0;
    while (sizeAt(lastStep + 1) >= smallestPoints)
        ++lastStep;

    // Each size measured is a font lookup, the dear part. Text width grows with the point size, so the
    // overrun at the start tells about where the fitting size lies; the neighbouring steps settle it
    // against hinting and rounding.
    int steps = 0;
    const double startOverrun = overrunAt(0, false);
    std::stable_sort(order.begin(), order.end());
    if (startOverrun > 1 && lastStep > 0) {
        const double guess =
            std::isinf(startOverrun) ? lastStep : (startPoints - startPoints / startOverrun) / kStep;
        steps = qBound(1, int(std::ceil(guess)), lastStep);
        if (fitsAt(steps)) {
            while (steps > 1 && fitsAt(steps - 1))
                --steps;
        } else {
            while (steps < lastStep && !fitsAt(steps + 1))
                ++steps;
            if (steps < lastStep)
                ++steps;
        }
    }
    QFont fitted = start;
    fitted.setPointSizeF(sizeAt(steps));
    return fitted;
}
