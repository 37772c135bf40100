/*
 * Puts a delay that can be cancelled before another power-off. switchOff() opens a box, starts a
 * timer and returns; each tick lowers the count, and both the tick that reaches zero and a button
 * click go to finish(). Only finish() calls the target, so cancelling or closing the box leaves it
 * uncalled. The box deletes itself on close, hence the guarded pointer, which turns null with it.
 */
#include "reading/power_off_countdown.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

CountdownPowerOff::CountdownPowerOff(PowerOff& target, QWidget* window, int seconds, int tickMs)
    : target_(target)
    , window_(window)
    , seconds_(qMax(1, seconds))
    , tickMs_(qMax(1, tickMs)) {}

CountdownPowerOff::~CountdownPowerOff() {
    if (box_) {
        // Deleting the box emits destroyed, whose handler must not reach into an object being torn
        // down.
        box_->disconnect();
        delete box_.data();
    }
    delete timer_;
}

QMessageBox* CountdownPowerOff::countdown() const {
    return box_;
}

QString CountdownPowerOff::text(int secondsLeft) {
    return QStringLiteral("Чтение закончено. Компьютер будет выключен через %1 с.").arg(secondsLeft);
}

QString CountdownPowerOff::switchOffNowCaption() {
    return QStringLiteral("Выключить сейчас");
}

void CountdownPowerOff::switchOff(const QString& systemFolder) {
    if (box_)
        return;
    systemFolder_ = systemFolder;
    secondsLeft_ = seconds_;

    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("PowerOffCountdown"));
    box->setWindowTitle(QStringLiteral("Vocalibrum"));
    box->setIcon(QMessageBox::Warning);
    box->setText(text(secondsLeft_));
    QPushButton* now = box->addButton(switchOffNowCaption(), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Enter pressed by chance must not switch the computer off.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [this, now](QAbstractButton* button) { finish(button == now); });
    // Closed another way (the window's close box, the program ending): no power-off.
    QObject::connect(box, &QObject::destroyed, box, [this] {
        if (timer_)
            timer_->stop();
    });
    box_ = box;

    if (!timer_) {
        timer_ = new QTimer;
        timer_->setInterval(tickMs_);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] { tick(); });
    }
    timer_->start();
    // In front of the window, which takes no input meanwhile, without an event loop of its own.
    box->open();
}

void CountdownPowerOff::tick() {
    if (!box_) {
        if (timer_)
            timer_->stop();
        return;
    }
    // With 3 seconds the box opens at 3, two ticks show 2 and 1, and the third switches off
    // without showing 0.
    --secondsLeft_;
    if (secondsLeft_ > 0) {
        box_->setText(text(secondsLeft_));
        return;
    }
    finish(true);
}

void CountdownPowerOff::finish(bool switchOff) {
    timer_->stop();
    if (box_) {
        QMessageBox* box = box_;
        // Forgotten and disconnected before it closes: its deletion can come later, and the
        // destroyed handler would then stop the timer of a countdown started since.
        box_ = nullptr;
        box->disconnect();
        box->close();
    }
    if (switchOff)
        target_.switchOff(systemFolder_);
}
