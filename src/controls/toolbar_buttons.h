#pragma once

#include "core/twips.h"

#include <QPixmap>
#include <QRectF>
#include <QString>

class ButtonArray;
class PropertyBag;
class QWidget;

// The main window's seven toolbar buttons CB1(0) to CB1(6): open, paste, speak, stop, find,
// background colour, font.
namespace ToolbarButtons {
constexpr int Count = 7;

// Place and size inside the toolbar panel, in twips.
QRectF geometryTwips(int index);
QString toolTip(int index);
// The picture of each button, and the window's icon.
QPixmap picture(int index);
QPixmap windowIcon();
// The properties the form keeps for button `index`: empty caption, its font, colours and icon; the rest
// at their defaults.
PropertyBag properties(int index);

// Loads CB1(0) to CB1(6) into a new array (a child of `panel`) from their properties, each placed and
// sized in pixels at `scale`, with its tool tip.
ButtonArray* create(QWidget* panel, const TwipScale& scale = TwipScale());
} // namespace ToolbarButtons
