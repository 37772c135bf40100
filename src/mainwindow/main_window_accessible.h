#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What assistive technology finds of the main window beyond the controls' own interfaces.
namespace MainWindowAccessibility {

// Where reading stands. The program speaks nothing of its own about it (the user hears the reading
// itself); the window carries it: busy while reading, and a description of the state, each change sent
// as an event to the platform's bridge. A paused reading is not busy.
enum class ReadingState { Idle, Reading, Stopped, Ended, Paused };

QString description(ReadingState state);
void exposeReadingState(QWidget& window, ReadingState state);
ReadingState exposedReadingState(const QWidget& window);

// A plain widget is a "filler" to assistive technology; these give one the role of what it is (the
// toolbar's panel, a separator line, the client area). Set before the widget is first asked for.
void setRole(QWidget& widget, QAccessible::Role role);

// Makes QAccessible::queryAccessibleInterface answer for the main window (a window that is busy while
// reading) and for the widgets given a role.
void install();

} // namespace MainWindowAccessibility
