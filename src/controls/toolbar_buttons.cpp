/*
 * Builds the toolbar from a constant table with one row per button. create() makes the array, then
 * for each index loads a button, places it and hands it a property bag that properties() fills
 * from the row and the picture. The functions taking an index read the row through button(),
 * except picture(), which passes the index straight on.
 */
#include "controls/toolbar_buttons.h"

#include "controls/brisko_cool_button.h"
#include "controls/button_array.h"
#include "controls/property_bag.h"
#include "controls/toolbar_pictures.h"
#include "core/ole_color.h"

#include <QFont>
#include <QWidget>

namespace ToolbarButtons {

namespace {

// left and size are in twips, fontSize is in points, and the colours are OleColor values.
struct Button {
    double left;
    double size;
    const char* toolTip;
    const char* fontName;
    double fontSize;
    quint32 backColor;
    quint32 textColor;
};

const Button kButtons[Count] = {
    {120, 350, "Открыть", "MS Sans Serif", 8.25, OleColor::ScrollBar, OleColor::Black},
    {480, 345, "Вставить из Clipboard", "MS Sans Serif", 8.25, OleColor::ScrollBar, OleColor::Black},
    {960, 345, "Говорить", "MS Sans Serif", 8.25, OleColor::ScrollBar, OleColor::Black},
    {1300, 345, "Остановить", "MS Sans Serif", 8.25, OleColor::buttonFace, OleColor::Black},
    {1760, 345, "Поиск", "MS Serif", 6, OleColor::ScrollBar, OleColor::Navy},
    {2200, 345, "Цвет фона", "MS Sans Serif", 8.25, OleColor::ScrollBar, OleColor::Black},
    {2560, 345, "Шрифт", "MS Sans Serif", 8.25, OleColor::ScrollBar, OleColor::Black},
};

// An index outside the table gives row 0, so the reference is always valid.
const Button& button(int index) {
    return kButtons[index >= 0 && index < Count ? index : 0];
}

} // namespace

// Buttons are square and start at the panel's top: index 0 gives x 120, y 0, width and height 350.
QRectF geometryTwips(int index) {
    const Button& b = button(index);
    return QRectF(b.left, 0, b.size, b.size);
}

QString toolTip(int index) {
    return QString::fromUtf8(button(index).toolTip);
}

QPixmap picture(int index) {
    return ToolbarPictures::load(index);
}

QPixmap windowIcon() {
    return ToolbarPictures::load(ToolbarPictures::WindowIcon);
}

PropertyBag properties(int index) {
    const Button& b = button(index);
    QFont font(QString::fromUtf8(b.fontName));
    font.setPointSizeF(b.fontSize);

    // Written as the form keeps them: what equals a default leaves no entry.
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("ButtonIcon"), picture(index));
    bag.writeProperty(QStringLiteral("CaptionTitle"), QString(), QStringLiteral("BriskoButton"));
    // Index 3 has the default face colour, so its bag has no ButtonBackColor entry.
    bag.writeProperty(QStringLiteral("ButtonBackColor"), b.backColor, OleColor::buttonFace);
    bag.writeProperty(QStringLiteral("Font"), font);
    bag.writeProperty(QStringLiteral("FONT"), font);
    // Black equals the default 0, so only index 4, in navy, gets an entry here.
    bag.writeProperty(QStringLiteral("ButtonTextColor"), b.textColor, 0u);
    return bag;
}

ButtonArray* create(QWidget* panel, const TwipScale& scale) {
    auto* array = new ButtonArray(panel);
    // The name must be set before the loop, because load() builds each button's name from it, such
    // as "CB1(0)".
    array->setObjectName(QStringLiteral("CB1"));
    for (int index = 0; index < Count; ++index) {
        BriskoCoolButton* control = array->load(index, panel);
        control->setScreenScale(scale);
        control->setGeometry(scale.toPixels(geometryTwips(index)));
        control->readProperties(properties(index));
        control->setToolTip(toolTip(index));
    }
    return array;
}

} // namespace ToolbarButtons
