#include "controls/toolbar_pictures.h"

QPixmap ToolbarPictures::load(int index) {
    QPixmap picture;
    picture.loadFromData(data(index), "PNG");
    return picture;
}
