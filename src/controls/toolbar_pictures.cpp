#include "controls/toolbar_pictures.h"

#include <QFile>
#include <QImageReader>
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
    // Qt's own PNG reader, named: a reader left to guess the format loads every image plugin to ask it
    // first (about a millisecond at the start).
    QImageReader reader(resourcePath(index), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QPixmap load(int index) {
    return QPixmap::fromImage(image(index));
}

} // namespace ToolbarPictures
