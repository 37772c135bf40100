#include "document/point_size_fitting.h"

#include <QFontMetrics>
#include <QHash>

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
    int lastStep = 0;
    while (sizeAt(lastStep + 1) >= smallestPoints)
        ++lastStep;

    // How far over its room a caption of this width runs at a size: 1 or less fits.
    const auto overrun = [](const CaptionRoom& caption, double width, int lineHeight) {
        double over = 0;
        if (caption.room > 0)
            over = width / caption.room;
        else if (width > caption.room)
            over = HUGE_VAL;
        if (caption.heightRoom > 0)
            over = qMax(over, double(lineHeight) / caption.heightRoom);
        return over;
    };
    // Measuring a caption (shaping it) is dear, and every size measured is a font lookup. So the
    // captions are first estimated from their letters' advances, which the font keeps: the estimate
    // orders them tightest first, so that a size where one is over is told by the first one or two
    // measured, and it tells about where the fitting size lies. Every answer is measured.
    const QFontMetrics startMetrics(start);
    QHash<QChar, int> advances;
    std::vector<std::pair<double, qsizetype>> order;
    double estimatedOverrun = 0;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        int width = 0;
        for (const QChar letter : captions[i].text) {
            auto advance = advances.find(letter);
            if (advance == advances.end())
                advance = advances.insert(letter, startMetrics.horizontalAdvance(letter));
            width += *advance;
        }
        const double over = overrun(captions[i], width, startMetrics.height());
        estimatedOverrun = qMax(estimatedOverrun, over);
        order.emplace_back(-over, i);
    }
    std::stable_sort(order.begin(), order.end());
    // At the smallest size the answer is that size, whether the captions fit there or not.
    const auto fits = [&](int steps) {
        if (steps >= lastStep)
            return true;
        QFont candidate = start;
        candidate.setPointSizeF(sizeAt(steps));
        const QFontMetrics metrics(candidate);
        for (const auto& [estimate, i] : order) {
            if (overrun(captions[i], metrics.horizontalAdvance(captions[i].text), metrics.height()) > 1)
                return false;
        }
        return true;
    };

    // Text width grows with the point size: from the estimated fitting size, the neighbouring steps
    // settle it against kerning, hinting and rounding.
    int steps = 0;
    if (estimatedOverrun > 1 && lastStep > 0) {
        const double guess =
            std::isinf(estimatedOverrun) ? lastStep : (startPoints - startPoints / estimatedOverrun) / kStep;
        steps = qBound(1, int(std::ceil(guess)), lastStep);
    }
    if (fits(steps)) {
        while (steps > 0 && fits(steps - 1))
            --steps;
    } else {
        do
            ++steps;
        while (!fits(steps));
    }
    QFont fitted = start;
    fitted.setPointSizeF(sizeAt(steps));
    return fitted;
}
