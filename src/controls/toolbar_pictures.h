#pragma once

#include <QImage>
#include <QPixmap>

// The pictures drawn for the program, kept inside it as PNG data and as the same pictures decoded, so
// that startup decodes nothing (resources/icons/ holds the same files and the script that draws them;
// resources/icons/embed.py writes toolbar_pictures_data.cpp).
namespace ToolbarPictures {
// 0 to 6 are the toolbar's buttons in order; then the window's icon.
constexpr int WindowIcon = 7;
constexpr int Count = 8;

// The file name under resources/icons/ of picture `index`.
const char* fileName(int index);
// The PNG bytes of picture `index`; empty for an index out of range.
QByteArray data(int index);
// Picture `index` decoded from those bytes, in QImage::Format_ARGB32; null for an index out of range.
QImage image(int index);
// Null for an index out of range.
QPixmap load(int index);
} // namespace ToolbarPictures
