#pragma once

#include <QtGlobal>

// A picture decoded at build time: width x height pixels, row after row, each 0xAARRGGBB (QImage's
// Format_ARGB32).
struct ToolbarPicturePixels {
    int width;
    int height;
    const quint32* argb;
};

// The pictures in ToolbarPictures' order (made from resources/icons/*.png when the program is built).
extern const ToolbarPicturePixels toolbarPicturePixels[];
