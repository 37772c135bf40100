#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

#include <optional>

// The program's colours: 32-bit values laid out 0x00BBGGRR (red in the low byte), or, with the top bit
// set, 0x80000000 plus the index of a system colour (0x8000000F is the button face). System colours are
// roles of a palette: the caller passes the one that holds the system's colours for it.
namespace OleColor {
constexpr quint32 SystemFlag = 0x80000000u;
constexpr quint32 ScrollBar = 0x80000000u;
constexpr quint32 buttonFace = 0x8000000Fu;
constexpr quint32 ButtonShadow = 0x80000010u;
constexpr quint32 Black = 0x00000000u;
constexpr quint32 Navy = 0x00800000u;
constexpr quint32 White = 0x00FFFFFFu;

constexpr bool isSystem(quint32 value) {
    return (value & SystemFlag) != 0;
}
constexpr quint32 fromRgb(int red, int green, int blue) {
    return quint32(red & 0xFF) | quint32(green & 0xFF) << 8 | quint32(blue & 0xFF) << 16;
}

// The colour of a plain value; the top byte is not looked at (a dialog record's colour has none).
QColor rgb(quint32 value);
// The value of a colour, its top byte 0.
quint32 fromColor(const QColor& colour);

// The palette role that stands for system colour `index` (0 scroll bar to 24 tool-tip background);
// none for an index the system does not have.
std::optional<QPalette::ColorRole> systemRole(quint32 index);

// A value as a colour, system colours taken from `system` (its active group). None for a value that
// names no colour: an unknown system index, or a plain value with bits above 0x00FFFFFF.
std::optional<QColor> toColor(quint32 value, const QPalette& system);
} // namespace OleColor
