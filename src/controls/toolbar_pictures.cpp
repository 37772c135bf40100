#include "controls/toolbar_pictures.h"

QPixmap ToolbarPictures::load(int index) {
    return QPixmap::fromImage(image(index));
}
