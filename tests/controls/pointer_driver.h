#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

// Drives a widget as the user's pointer would: moving the cursor (which the platform turns into move
// events, with the buttons held) and pressing and releasing through the window, so that grabbing and
// the cursor position are the platform's own.
class PointerDriver {
public:
    explicit PointerDriver(QWidget* target)
        : target_(target) {}

    void moveTo(QPoint local) {
        at_ = local;
        QCursor::setPos(target_->mapToGlobal(local));
        QCoreApplication::processEvents();
    }
    void press(Qt::MouseButton button) {
        QTest::mousePress(target_->window()->windowHandle(), button, {}, windowPoint());
    }
    void release(Qt::MouseButton button) {
        QTest::mouseRelease(target_->window()->windowHandle(), button, {}, windowPoint());
    }
    // Long enough for several ticks of a 1 ms timer.
    static void waitTicks() { QTest::qWait(25); }

private:
    QPoint windowPoint() const { return target_->mapTo(target_->window(), at_); }

    QWidget* target_;
    QPoint at_;
};
