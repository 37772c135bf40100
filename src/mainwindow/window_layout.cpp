/*
 * Places are kept in twips in places_ and turned into pixels only when a widget is set, so later
 * steps compute from unrounded numbers. Resize docks the bars, then works from the right edge
 * leftwards, each control reading the recorded place of its right neighbour. placeDesignControls
 * has to run first, since Resize takes tops and widths from those records.
 */
#include "mainwindow/window_layout.h"

#include "core/containment.h"
#include "document/status_bar.h"
#include "document/text_view.h"
#include "mainwindow/main_window_accessible.h"

#include <QPalette>

namespace {
struct LinePair {
    double grey;
    double light;
};
constexpr LinePair kLinePairs[] = {{65, 80}, {870, 890}, {1680, 1695}, {2140, 2160}, {2950, 2970}};
} // namespace

WindowLayout::WindowLayout(Controls controls, TwipScale scale)
    : c_(controls)
    , scale_(scale) {}

void WindowLayout::move(QWidget* control, double left, double top, double width, double height) {
    if (width < 0 || height < 0)
        throw RuntimeError(RuntimeError::InvalidPropertyValue,
                           QStringLiteral("Недопустимое значение свойства"));
    // Reached only by an accepted size, so a refused move changes neither the record nor the
    // widget.
    places_.insert(control, QRectF(left, top, width, height));
    control->setGeometry(scale_.toPixelsX(left), scale_.toPixelsY(top), scale_.toPixelsX(width),
                         scale_.toPixelsY(height));
}

void WindowLayout::setLeft(QWidget* control, double left) {
    // A control with no record yields an empty rectangle, and would be moved with zero size.
    const QRectF place = twips(control);
    move(control, left, place.y(), place.width(), place.height());
}

void WindowLayout::placeDesignControls() {
    move(c_.Text3, 4320, 100, 975, 195);
    move(c_.HScroll2, 5400, 120, 1095, 165);
    move(c_.Text2, 6840, 100, 1215, 285);
    move(c_.HScroll1, 8160, 120, 1095, 165);
    for (const LinePair& pair : kLinePairs) {
        for (double x : {pair.grey, pair.light}) {
            auto* line = new QWidget(c_.Picture1);
            // The count before the push is the index: the first pair becomes Line1(0) and
            // Line1(1).
            line->setObjectName(QStringLiteral("Line1(%1)").arg(lines_.size()));
            MainWindowAccessibility::setRole(*line, QAccessible::Separator);
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            // The grey line and its light neighbour make an engraved groove.
            palette.setColor(QPalette::Window,
                             x == pair.grey ? QColor(0x80, 0x80, 0x80) : palette.color(QPalette::Light));
            line->setPalette(palette);
            places_.insert(line, QRectF(x, 30, scale_.twipsPerPixelX(), 300));
            line->setGeometry(scale_.toPixelsX(x), scale_.toPixelsY(30), 1, scale_.toPixelsY(300));
            lines_.push_back(line);
        }
    }
}

void WindowLayout::Resize() {
    const double W = scale_.toTwipsX(c_.client->width());
    const double H = scale_.toTwipsY(c_.client->height());
    contained([&] { move(c_.Picture1, 0, 0, W, ToolbarHeight); });
    contained([&] { move(c_.Picture2, 0, H - StatusBarHeight, W, StatusBarHeight); });

    // Single precision: the window places come out of float arithmetic.
    const float w = float(W), h = float(H);
    // With h = 6000 the text gets 5160 and ends at 5580, just above the status bar at 5590. Below
    // 840 the height is negative, so move refuses and the old place stays.
    contained([&] { move(c_.RTB1, 0, 420, w, h - 840.0f); });
    // The order matters from here on: w = 10000 puts HScroll1 at 8855, Text2 at 7640, HScroll2 at
    // 6345 and Text3 at 5370.
    contained([&] { setLeft(c_.HScroll1, w - float(width(c_.HScroll1)) - 50.0f); });
    contained([&] { setLeft(c_.Text2, float(left(c_.HScroll1)) - float(width(c_.Text2))); });
    contained([&] { setLeft(c_.HScroll2, float(left(c_.Text2)) - float(width(c_.HScroll2)) - 200.0f); });
    contained([&] { setLeft(c_.Text3, float(left(c_.HScroll2)) - float(width(c_.Text3))); });
    contained([&] {
        const float width = w - float(StatusBar::FileLabelLeft) - 20.0f;
        if (width < 0)
            throw RuntimeError(RuntimeError::InvalidPropertyValue,
                               QStringLiteral("Недопустимое значение свойства"));
        c_.Picture2->setFileLabelWidth(int(width));
    });
}
