/*
 * Presents the button to assistive technology through Qt: its name, its pressed state and its
 * press action. The factory builds the interface, which reads the live button and keeps no copy of
 * its state; a press goes through click(), as Enter does.
 */
#include "controls/brisko_cool_button_accessible.h"

#include "controls/brisko_cool_button.h"

namespace {

QAccessibleInterface* imageButtonFactory(const QString& className, QObject* object) {
    // The name is compared before the cast, which checks nothing itself; for other classes the
    // null result lets Qt go on to other factories.
    if (className == QLatin1String("BriskoCoolButton") && object && object->isWidgetType())
        return new BriskoCoolButtonAccessible(static_cast<BriskoCoolButton*>(object));
    return nullptr;
}

} // namespace

BriskoCoolButtonAccessible::BriskoCoolButtonAccessible(BriskoCoolButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

BriskoCoolButton* BriskoCoolButtonAccessible::button() const {
    return static_cast<BriskoCoolButton*>(widget());
}

// The first text that is not empty wins: the accessible name, the tool tip, then the caption.
QString BriskoCoolButtonAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    const BriskoCoolButton* b = button();
    if (!b->accessibleName().isEmpty())
        return b->accessibleName();
    if (!b->toolTip().isEmpty())
        return b->toolTip();
    return b->CaptionTitle();
}

QAccessible::State BriskoCoolButtonAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = button()->showsPressed();
    return s;
}

QStringList BriskoCoolButtonAccessible::actionNames() const {
    QStringList names;
    // A disabled button offers no press, in line with click(), which would ignore it.
    if (widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void BriskoCoolButtonAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList BriskoCoolButtonAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void installBriskoCoolButtonAccessibility() {
    // Each button's constructor comes through here; a local static is initialised once, so the
    // factory is installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(imageButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
