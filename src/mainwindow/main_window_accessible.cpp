/*
 * Carries the window's reading state and the roles of plain widgets to assistive technology
 * through dynamic properties. exposeReadingState stores the state on the window, and the interface
 * that the factory builds reads it back each time it is asked for its state. setRole stores a role
 * that the same factory looks up. The factory answers only once install has run, which setRole
 * sees to itself and exposeReadingState does not.
 */
#include "mainwindow/main_window_accessible.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace MainWindowAccessibility {

namespace {

const char* const kReadingState = "vocalibrumReadingState";
const char* const kRole = "vocalibrumAccessibleRole";

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = exposedReadingState(*widget()) == ReadingState::Reading;
        return s;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("Form1"))
        return new WindowAccessible(widget);
    if (className == QLatin1String("QWidget")) {
        const QVariant role = widget->property(kRole);
        if (role.isValid())
            return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    }
    // Null leaves the object to the other factories and to Qt's own interfaces.
    return nullptr;
}

} // namespace

QString description(ReadingState state) {
    switch (state) {
    case ReadingState::Idle:
        return {};
    case ReadingState::Reading:
        return QStringLiteral("Идёт чтение");
    case ReadingState::Stopped:
        return QStringLiteral("Чтение остановлено");
    case ReadingState::Ended:
        return QStringLiteral("Текст дочитан до конца");
    case ReadingState::Paused:
        return QStringLiteral("Чтение на паузе");
    }
    return {};
}

ReadingState exposedReadingState(const QWidget& window) {
    // A window that was given no state has an invalid property, which converts to 0 and so reads
    // as Idle. Idle must therefore stay the first enumerator.
    return ReadingState(window.property(kReadingState).toInt());
}

void exposeReadingState(QWidget& window, ReadingState state) {
    // Read before the property is overwritten, or the change could not be detected.
    const bool wasBusy = exposedReadingState(window) == ReadingState::Reading;
    window.setProperty(kReadingState, int(state));
    // The description changes with its own event.
    window.setAccessibleDescription(description(state));
    // Only a flip of busy is announced: Reading to Paused sends the event, Paused to Stopped does
    // not. The event names the flag that changed, not its new value, so the property has to be set
    // by now for state() to answer correctly.
    if (wasBusy != (state == ReadingState::Reading)) {
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent event(&window, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void setRole(QWidget& widget, QAccessible::Role role) {
    install();
    widget.setProperty(kRole, int(role));
}

void install() {
    // The static's initialiser runs once, so repeated calls by setRole register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace MainWindowAccessibility
