#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;
class TextView;

// The main window's keys beyond the menus' shortcuts:
// - Tab goes from the text view through the toolbar's buttons and back to it, Shift+Tab the other way;
//   so the view passes Tab on, and Ctrl+Tab types a tab character into it;
// - while reading (the view takes no edits then) Escape in the view stops the reading and leaves the
//   caret at the start of the chunk that was being read, without the chunk selected, and Space in the
//   view pauses the reading or goes on with it;
// - F10 opens the menu bar, as on other desktop programs.
class KeyboardAccess : public QObject {
    Q_OBJECT
public:
    KeyboardAccess(QWidget& window, TextView& view, const QList<QWidget*>& toolbarButtons, QMenuBar& menus,
                   std::function<void()> stopReading, std::function<void()> pauseReading);

    // Escape and Space act only while reading.
    void setReading(bool reading);
    QAction* stopKeys() const { return stopKeys_; }
    QAction* pauseKeys() const { return pauseKeys_; }
    QAction* menuKey() const { return menuKey_; }

    // "Клавиши: Ctrl+O" for a command's action, as assistive technology describes its button; empty
    // without a shortcut.
    static QString keysDescription(const QAction& command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextView& view_;
    QAction* stopKeys_;
    QAction* pauseKeys_;
    QAction* menuKey_;
};
