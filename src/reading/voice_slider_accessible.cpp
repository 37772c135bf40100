/*
 * Presents the voice slider to assistive technology through Qt's accessibility factories. Once the
 * installer has run, a query for a widget of class VoiceSlider reaches the factory, which wraps
 * the widget in an interface with no state of its own. Reads go straight to the live widget, while
 * writes and step actions go through the widget's own methods.
 */
#include "reading/voice_slider_accessible.h"

#include "core/containment.h"
#include "reading/voice_slider.h"

namespace {

QAccessibleInterface* voiceSliderFactory(const QString& className, QObject* object) {
    // The class name and the widget flag together are what the static_cast rests on; null leaves
    // the object to the other factories.
    if (className == QLatin1String("VoiceSlider") && object && object->isWidgetType())
        return new VoiceSliderAccessible(static_cast<VoiceSlider*>(object));
    return nullptr;
}

} // namespace

VoiceSliderAccessible::VoiceSliderAccessible(VoiceSlider* slider)
    : QAccessibleWidget(slider, QAccessible::Slider) {}

VoiceSlider* VoiceSliderAccessible::slider() const {
    return static_cast<VoiceSlider*>(widget());
}

void* VoiceSliderAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The base class knows nothing of the second parent, so without this branch a client could not
    // reach the value methods.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString VoiceSliderAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return QString::number(slider()->value());
    return QAccessibleWidget::text(t);
}

QVariant VoiceSliderAccessible::currentValue() const {
    return slider()->value();
}

void VoiceSliderAccessible::setCurrentValue(const QVariant& value) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return;
    VoiceSlider* s = slider();
    // VoiceSlider::setValue throws outside the range, so the number is bounded first: with a range
    // of 0 to 10, 15 becomes 10.
    contained([&] { s->setValue(qBound(s->minimum(), number, s->maximum())); });
}

QVariant VoiceSliderAccessible::maximumValue() const {
    return slider()->maximum();
}

QVariant VoiceSliderAccessible::minimumValue() const {
    return slider()->minimum();
}

QVariant VoiceSliderAccessible::minimumStepSize() const {
    return slider()->singleStep();
}

QStringList VoiceSliderAccessible::actionNames() const {
    QStringList names;
    if (widget()->isEnabled())
        names << increaseAction() << decreaseAction();
    return names + QAccessibleWidget::actionNames();
}

void VoiceSliderAccessible::doAction(const QString& actionName) {
    if (!widget()->isEnabled())
        return;
    if (actionName == increaseAction())
        slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (actionName == decreaseAction())
        slider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else
        QAccessibleWidget::doAction(actionName);
}

void installVoiceSliderAccessibility() {
    // The static's initialiser runs once, so further calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(voiceSliderFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
