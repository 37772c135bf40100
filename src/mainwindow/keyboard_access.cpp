/*
 * Adds the window's extra keys through three actions and one event filter on the text view. The
 * constructor sets the tab order and connects the keys to the callbacks; setReading then switches
 * Escape and Space on and off with the reading, while F10 and Ctrl+Tab don't depend on it.
 */
#include "mainwindow/keyboard_access.h"

#include "document/text_view.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

#include <utility>

KeyboardAccess::KeyboardAccess(QWidget& window, TextView& view, const QList<QWidget*>& toolbarButtons,
                               QMenuBar& menus, std::function<void()> stopReading,
                               std::function<void()> pauseReading)
    : QObject(&window)
    , view_(view)
    , stopKeys_(new QAction(this))
    , pauseKeys_(new QAction(this))
    , menuKey_(new QAction(this)) {
    view.setTabChangesFocus(true);
    view.installEventFilter(this);
    QWidget* previous = &view;
    for (QWidget* button : toolbarButtons) {
        // Each call links one pair: with buttons A and B, view to A, then A to B.
        QWidget::setTabOrder(previous, button);
        previous = button;
    }

    stopKeys_->setObjectName(QStringLiteral("stopKeys"));
    stopKeys_->setShortcut(QKeySequence(Qt::Key_Escape));
    pauseKeys_->setObjectName(QStringLiteral("pauseKeys"));
    pauseKeys_->setShortcut(QKeySequence(Qt::Key_Space));
    // Only where the user reads: a focused toolbar button keeps its own Space.
    for (QAction* keys : {stopKeys_, pauseKeys_}) {
        keys->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Enabled outside a reading, the Space shortcut would take the spaces typed into the text.
        keys->setEnabled(false);
        view.addAction(keys);
    }
    connect(pauseKeys_, &QAction::triggered, this, std::move(pauseReading));
    // The stop has to come first: the check below sees an editable view only once the reading has
    // ended.
    connect(stopKeys_, &QAction::triggered, this, [this, stopReading] {
        stopReading();
        // The stop leaves the chunk selected, and once reading has stopped a key typed would replace
        // the whole sentence: only the caret stays, at the chunk's start, where speak reads again.
        if (view_.isEditable() && view_.SelLength() > 0)
            view_.setSelLength(0);
    });

    menuKey_->setObjectName(QStringLiteral("menuKey"));
    menuKey_->setShortcut(QKeySequence(Qt::Key_F10));
    window.addAction(menuKey_);
    connect(menuKey_, &QAction::triggered, &menus, [&menus] {
        if (!menus.actions().isEmpty())
            menus.setActiveAction(menus.actions().constFirst());
    });
}

void KeyboardAccess::setReading(bool reading) {
    stopKeys_->setEnabled(reading);
    pauseKeys_->setEnabled(reading);
}

QString KeyboardAccess::keysDescription(const QAction& command) {
    if (command.shortcut().isEmpty())
        return {};
    return QStringLiteral("Клавиши: ") + command.shortcut().toString(QKeySequence::NativeText);
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            // In a read-only view nothing is typed, yet the key is still consumed, so Ctrl+Tab
            // goes no further in either state.
            if (view_.isEditable())
                view_.insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
