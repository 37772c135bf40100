#include "controls/toolbar_pictures.h"

#include "controls/toolbar_picture_pixels.h"

#include <QFile>
#include <QString>

#include <iterator>

// The resources of a static library are registered only when asked for (outside any namespace).
static void registerToolbarPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(toolbar_pictures);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace ToolbarPictures {

namespace {

constexpr const char* kFileNames[] = {"open.png", "paste.png",      "speak.png", "stop.png",
                                      "find.png", "back_color.png", "font.png",  "vocalibrum.png"};
static_assert(std::size(kFileNames) == Count);

bool exists(int index) {
    return index >= 0 && index < Count;
}

QString resourcePath(int index) {
    registerToolbarPictures();
    return QStringLiteral(":/toolbar/") + QLatin1String(kFileNames[index]);
}

} // namespace

const char* fileName(int index) {
    return exists(index) ? kFileNames[index] : "";
}

QByteArray data(int index) {
    if (!exists(index))
        return {};
    QFile file(resourcePath(index));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage image(int index) {
    if (!exists(index))
        return {};
    // The pixels decoded at build time (a decoder here read plugin folders and inflated the files).
    const ToolbarPicturePixels& picture = toolbarPicturePixels[index];
    return QImage(reinterpret_cast<const uchar*>(picture.argb), picture.width, picture.height,
                  picture.width * int(sizeof(quint32)), QImage::Format_ARGB32);
}

QPixmap load(int index) {
    return QPixmap::fromImage(image(index));
}

} // namespace ToolbarPictures
