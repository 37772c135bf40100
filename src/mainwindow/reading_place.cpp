#include "mainwindow/reading_place.h"

#include "document/text_view.h"

ReadingPlace::Hold::Hold(ReadingPlace& place, int caret)
    : place_(place)
    , previous_(place.held_) {
    // A hold inside another keeps the outer caret: that one is the user's.
    if (!place_.held_)
        place_.held_ = caret;
}

ReadingPlace::Hold::~Hold() {
    place_.held_ = previous_;
}

int ReadingPlace::caret() const {
    return held_ ? *held_ : view_.SelStart();
}
