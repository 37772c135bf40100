#include "core/ole_color.h"

#include <iterator>

namespace OleColor {

namespace {

// The system colours by index, as the palette's nearest roles. The borders are the face colour and the
// inactive caption a grey with light text, as in the three-dimensional scheme the program's edges are
// drawn in.
constexpr QPalette::ColorRole kSystemRoles[] = {
    QPalette::Button,          // 0 scroll bar
    QPalette::Window,          // 1 desktop
    QPalette::Highlight,       // 2 active caption
    QPalette::Mid,             // 3 inactive caption
    QPalette::Window,          // 4 menu
    QPalette::Base,            // 5 window
    QPalette::Shadow,          // 6 window frame
    QPalette::WindowText,      // 7 menu text
    QPalette::Text,            // 8 window text
    QPalette::HighlightedText, // 9 caption text
    QPalette::Button,          // 10 active border
    QPalette::Button,          // 11 inactive border
    QPalette::Dark,            // 12 application workspace
    QPalette::Highlight,       // 13 highlight
    QPalette::HighlightedText, // 14 highlight text
    QPalette::Button,          // 15 button face
    QPalette::Dark,            // 16 button shadow
    QPalette::PlaceholderText, // 17 grey text
    QPalette::ButtonText,      // 18 button text
    QPalette::Light,           // 19 inactive caption text
    QPalette::Light,           // 20 button highlight
    QPalette::Shadow,          // 21 dark shadow
    QPalette::Midlight,        // 22 light
    QPalette::ToolTipText,     // 23 info text
    QPalette::ToolTipBase,     // 24 info background
};

} // namespace

QColor rgb(quint32 value) {
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

quint32 fromColor(const QColor& colour) {
    return fromRgb(colour.red(), colour.green(), colour.blue());
}

std::optional<QPalette::ColorRole> systemRole(quint32 index) {
    if (index >= std::size(kSystemRoles))
        return std::nullopt;
    return kSystemRoles[index];
}

std::optional<QColor> toColor(quint32 value, const QPalette& system) {
    if (isSystem(value)) {
        const std::optional<QPalette::ColorRole> role = systemRole(value & ~SystemFlag);
        if (!role)
            return std::nullopt;
        return system.color(QPalette::Active, *role);
    }
    if (value > White)
        return std::nullopt;
    return rgb(value);
}

} // namespace OleColor
