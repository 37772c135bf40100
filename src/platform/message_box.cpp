/*
 * Shows a modal box on the desktop, or lists the texts a recording one collected.
 */
#include "platform/message_box.h"

#include <QMessageBox>

void QtMessageBox::show(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(parent_);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case NoIcon:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    // exec runs an event loop of its own, so timers and queued events are still delivered while
    // the box is open.
    box.exec();
}

QStringList RecordingMessageBox::texts() const {
    QStringList result;
    for (const auto& s : shown)
        result << s.text;
    return result;
}
