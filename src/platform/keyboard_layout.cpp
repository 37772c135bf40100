/*
 * Accepts a layout request and does nothing with either argument.
 */
#include "platform/keyboard_layout.h"

void SystemKeyboardLayout::ActivateKeyboardLayout(quint32 layout, quint32 flags) {
    Q_UNUSED(layout);
    Q_UNUSED(flags);
}
