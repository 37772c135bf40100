#pragma once

#include <QString>

class TextView;

// Puts the stored font and colours back on the text. The caller has selected the whole text, or hands
// this to TextView::setLoadedText for a text about to go in. Every step is contained, so an absent or
// unusable value leaves that attribute as it was, apart from the defaults ("MS Sans Serif", 14 points,
// blue on white).
void ApplySavedAppearance(TextView& view, const QString& app, const QString& section);

namespace AppearanceDefaults {
inline const QString FontName = QStringLiteral("MS Sans Serif");
constexpr int FontSize = 14;
constexpr quint32 Color = 0xFF0000;     // blue
constexpr quint32 BackColor = 0xFFFFFF; // white
} // namespace AppearanceDefaults
