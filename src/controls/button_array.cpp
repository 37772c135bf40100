/*
 * Keeps the buttons in a vector with one slot per index, and emits each button's click and
 * mouse-leave signals again with that index added. The vector only grows: a button destroyed
 * elsewhere leaves a null slot, and a later load of that index fills it again.
 */
#include "controls/button_array.h"

#include "controls/brisko_cool_button.h"

#include <QWidget>

ButtonArray::ButtonArray(QObject* parent)
    : QObject(parent) {}

BriskoCoolButton* ButtonArray::load(int index, QWidget* parent) {
    if (index < 0)
        return nullptr;
    if (BriskoCoolButton* loaded = at(index))
        return loaded;
    // Indexes passed over get null slots: loading 0 and then 3 makes four slots, while count()
    // gives 2.
    if (std::size_t(index) >= buttons_.size())
        buttons_.resize(std::size_t(index) + 1, nullptr);

    auto* button = new BriskoCoolButton(parent);
    button->setObjectName(QStringLiteral("%1(%2)").arg(objectName()).arg(index));
    buttons_[std::size_t(index)] = button;

    connect(button, &BriskoCoolButton::CLICKED, this, [this, index] { emit CLICKED(index); });
    connect(button, &BriskoCoolButton::OnMouseLeave, this, [this, index] { emit OnMouseLeave(index); });
    // A button deleted by its parent leaves its slot empty.
    connect(button, &QObject::destroyed, this, [this, index] { buttons_[std::size_t(index)] = nullptr; });
    return button;
}

BriskoCoolButton* ButtonArray::at(int index) const {
    if (index < 0 || std::size_t(index) >= buttons_.size())
        return nullptr;
    return buttons_[std::size_t(index)];
}

int ButtonArray::count() const {
    int loaded = 0;
    for (BriskoCoolButton* button : buttons_) {
        if (button)
            ++loaded;
    }
    return loaded;
}
