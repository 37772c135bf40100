#pragma once

#include "platform/power_off.h"

#include <QPointer>
#include <QString>

class QMessageBox;
class QTimer;
class QWidget;

// Switching off at the end of a reading, with a chance to stop it: a box in front of the window counts
// the seconds down, with a button that cancels and one that switches off at once; when the count runs
// out, the computer is switched off through `target`, as it was at once before.
class CountdownPowerOff : public PowerOff {
public:
    static constexpr int DefaultSeconds = 60;

    // `tickMs` is the length of one counted second (shorter in tests).
    CountdownPowerOff(PowerOff& target, QWidget* window, int seconds = DefaultSeconds, int tickMs = 1000);
    ~CountdownPowerOff() override;

    // Shows the countdown and returns at once. A request while one runs changes nothing.
    void switchOff(const QString& systemFolder) override;

    // The box while the countdown runs, else null.
    QMessageBox* countdown() const;
    int secondsLeft() const { return secondsLeft_; }
    // "Компьютер будет выключен через N с", as the box says it.
    static QString text(int secondsLeft);
    static QString switchOffNowCaption();

    // One counted second; the timer calls it every tick while the countdown runs.
    void tick();

private:
    void finish(bool switchOff);

    PowerOff& target_;
    QPointer<QWidget> window_;
    int seconds_;
    int tickMs_;
    int secondsLeft_ = 0;
    QString systemFolder_;
    QPointer<QMessageBox> box_;
    QTimer* timer_ = nullptr;
};
