#include "reading/voice_slider.h"

#include "core/runtime_error.h"
#include "reading/voice_slider_accessible.h"

VoiceSlider::VoiceSlider(QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent) {
    installVoiceSliderAccessibility();
    // Change comes once the thumb is let go, not on every step of a drag: without tracking each drag
    // writes the setting once.
    setTracking(false);
    setSingleStep(1);
    setPageStep(10);
}

void VoiceSlider::setValue(int value) {
    if (value < minimum() || value > maximum())
        throw RuntimeError(RuntimeError::InvalidPropertyValue,
                           QStringLiteral("Недопустимое значение свойства"));
    QScrollBar::setValue(value);
}

void VoiceSlider::focusInEvent(QFocusEvent* event) {
    QScrollBar::focusInEvent(event);
    emit GotFocus();
}
