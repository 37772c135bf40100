#pragma once

#include <QAccessibleWidget>

class BriskoCoolButton;

// What assistive technology sees of an image button: a push button whose name is its accessible name,
// else its tool tip, else its caption; its state adds "pressed" while the pressed look shows; its
// actions are press (a click) and, as for any widget that takes the focus, set focus.
class BriskoCoolButtonAccessible : public QAccessibleWidget {
public:
    explicit BriskoCoolButtonAccessible(BriskoCoolButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    BriskoCoolButton* button() const;
};

// Makes QAccessible::queryAccessibleInterface answer for image buttons; the first button calls it.
void installBriskoCoolButtonAccessibility();
