#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// Colours as the control's properties keep them: 0x00BBGGRR, or, with the top bit set, the index of a
// system colour (0x8000000F is the button face). System colours come from the widget's palette.
namespace OleColor {
constexpr quint32 SystemFlag = 0x80000000u;
constexpr quint32 ScrollBar = 0x80000000u;
constexpr quint32 ButtonFace = 0x8000000Fu;
constexpr quint32 ButtonShadow = 0x80000010u;
constexpr quint32 Black = 0x00000000u;
constexpr quint32 Navy = 0x00800000u;

constexpr bool isSystem(quint32 value) {
    return (value & SystemFlag) != 0;
}
constexpr quint32 fromRgb(int red, int green, int blue) {
    return quint32(red & 0xFF) | quint32(green & 0xFF) << 8 | quint32(blue & 0xFF) << 16;
}

// An unknown system index gives the palette's button face, so that a stray value still draws.
QColor toColor(quint32 value, const QPalette& palette);
} // namespace OleColor
