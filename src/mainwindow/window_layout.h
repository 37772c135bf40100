#pragma once

#include "core/twips.h"

#include <QHash>
#include <QRectF>
#include <QWidget>
#include <vector>

class StatusBar;
class TextView;

// Places the main window's controls in twips: the toolbar and status bar docked to their edges, the
// controls at their design places, and the Resize event's six steps.
class WindowLayout {
public:
    struct Controls {
        QWidget* client = nullptr; // the client area, black behind the gaps
        QWidget* Picture1 = nullptr;
        StatusBar* Picture2 = nullptr;
        TextView* RTB1 = nullptr;
        QWidget* HScroll1 = nullptr;
        QWidget* HScroll2 = nullptr;
        QWidget* Text2 = nullptr;
        QWidget* Text3 = nullptr;
    };

    static constexpr double ToolbarHeight = 400;
    static constexpr double StatusBarHeight = 410;

    WindowLayout(Controls controls, TwipScale scale);

    // Design places of the sliders, captions and separator lines.
    void placeDesignControls();
    // Docks the two bars, then the Resize event's steps, each passed over when refused.
    void Resize();

    // Where a control stands, in twips, as the layout last placed it.
    QRectF twips(const QWidget* control) const { return places_.value(control); }
    double left(const QWidget* control) const { return twips(control).x(); }
    double width(const QWidget* control) const { return twips(control).width(); }
    const std::vector<QWidget*>& Line1() const { return lines_; }
    const TwipScale& scale() const { return scale_; }

private:
    // Refuses (throws RuntimeError 380) a negative width or height, leaving the control as it was.
    void move(QWidget* control, double left, double top, double width, double height);
    void setLeft(QWidget* control, double left);

    Controls c_;
    TwipScale scale_;
    QHash<const QWidget*, QRectF> places_;
    std::vector<QWidget*> lines_;
};
