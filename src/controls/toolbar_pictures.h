#pragma once

#include <QImage>
#include <QPixmap>

// The pictures drawn for the program (resources/icons/, with the script that draws them), built into it
// as Qt resources (resources/icons/toolbar_pictures.qrc) and as their pixels, decoded at build time.
namespace ToolbarPictures {
// 0 to 6 are the toolbar's buttons in order; then the window's icon.
constexpr int WindowIcon = 7;
constexpr int Count = 8;

// The file name under resources/icons/ of picture `index`; empty for an index out of range.
const char* fileName(int index);
// The PNG bytes of picture `index`; empty for an index out of range.
QByteArray data(int index);
// Picture `index` decoded, in QImage::Format_ARGB32; null for an index out of range.
QImage image(int index);
// Null for an index out of range.
QPixmap load(int index);
} // namespace ToolbarPictures
