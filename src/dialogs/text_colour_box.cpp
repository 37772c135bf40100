/*
 * Fills a combo box whose items carry their colour number as item data; reading and selecting go
 * by that number, never by the label.
 */
#include "dialogs/text_colour_box.h"

#include "core/ole_color.h"

#include <QPixmap>

namespace {

struct BasicColour {
    quint32 ref;
    const char16_t* name;
};

// Red is the low byte: 0x000080 is the dark red and 0x800000 the dark blue.
constexpr BasicColour basicColours[] = {
    {0x000000, u"Чёрный"},       {0x000080, u"Бордовый"},     {0x008000, u"Зелёный"},
    {0x008080, u"Оливковый"},    {0x800000, u"Тёмно-синий"},  {0x800080, u"Фиолетовый"},
    {0x808000, u"Сине-зелёный"}, {0x808080, u"Серый"},        {0xC0C0C0, u"Серебристый"},
    {0x0000FF, u"Красный"},      {0x00FF00, u"Ярко-зелёный"}, {0x00FFFF, u"Жёлтый"},
    {0xFF0000, u"Синий"},        {0xFF00FF, u"Фуксия"},       {0xFFFF00, u"Бирюзовый"},
    {0xFFFFFF, u"Белый"},
};

QIcon swatch(quint32 ref) {
    QPixmap pixmap(16, 12);
    pixmap.fill(OleColor::rgb(ref));
    return QIcon(pixmap);
}

} // namespace

TextColourBox::TextColourBox(QWidget* parent)
    : QComboBox(parent) {
    for (const BasicColour& basic : basicColours)
        addItem(swatch(basic.ref), QString::fromUtf16(basic.name), basic.ref);
}

quint32 TextColourBox::colour() const {
    return currentData().toUInt();
}

void TextColourBox::setColour(quint32 colour) {
    int index = findData(colour);
    if (index < 0) {
        // The added entry stays: setting 0x123456 twice adds one item, and another unlisted colour
        // then adds a second under the same label.
        addItem(swatch(colour), QStringLiteral("Другой"), colour);
        index = count() - 1;
    }
    setCurrentIndex(index);
}
