#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class VoiceSlider;

// What assistive technology sees of a voice slider: a slider, named by its accessible name ("Скорость",
// "Тембр"), whose value is its number and can be set, and stepped by the increase and decrease actions.
// A value set from outside goes through the slider's own change, as a move of the thumb does; one outside
// the range is brought into it.
class VoiceSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit VoiceSliderAccessible(VoiceSlider* slider);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    VoiceSlider* slider() const;
};

// Makes QAccessible::queryAccessibleInterface answer for voice sliders; the first slider calls it.
void installVoiceSliderAccessibility();
