#pragma once

#include <QScrollBar>

// A horizontal slider of the voice controls. It refuses a value outside its range instead of
// clamping it, so a stored value it cannot take leaves it where it was.
class VoiceSlider : public QScrollBar {
    Q_OBJECT
public:
    explicit VoiceSlider(QWidget* parent = nullptr);

    // Throws RuntimeError 380 (invalid property value) for a value outside minimum()..maximum().
    void setValue(int value);

signals:
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
};
