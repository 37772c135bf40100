/*
 * Checks the countdown that stands between a request to switch the computer off and the power-off
 * itself. Each test shows a window, builds a CountdownPowerOff over that window and a recording
 * power-off, calls switchOff() and then compares how many requests got through. Time is moved
 * either by calling tick() by hand or by a real timer, and a null countdown() marks the end of the
 * counting.
 */
#include "platform/power_off.h"
#include "reading/power_off_countdown.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// A shown window in front of which the countdown runs, and the power-off that is never real.
struct Fixture {
    // A QVERIFY here would only leave the constructor and let the test run on, so the result is
    // kept in exposed for each test to check first.
    Fixture() {
        window.resize(300, 200);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    RecordingPowerOff powerOff;
    bool exposed = false;
};

// Qt marks a button's shortcut letter with "&" inside the text, so it is dropped before comparing.
// text() returns a copy, so the button keeps its caption. Null means that no button matches.
QAbstractButton* buttonOf(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestPowerOffCountdown : public QObject {
    Q_OBJECT
private slots:
    void countsDownThenSwitchesOff();
    void theTimerCounts();
    void userAnswers_data();
    void userAnswers();
    void asAnAlert();
    void secondRequestWhileCounting();
};

void TestPowerOffCountdown::countsDownThenSwitchesOff() {
    // Declared before the countdown, so it is destroyed after it: the countdown is given both the
    // window and the power-off.
    Fixture f;
    QVERIFY(f.exposed);
    // Seconds an hour long: the test counts them itself.
    CountdownPowerOff countdown(f.powerOff, &f.window, 3, 3600 * 1000);
    countdown.switchOff(QStringLiteral("/usr/bin"));

    // Nothing happens at once: the box is up, with the whole time left.
    QCOMPARE(f.powerOff.requests, 0);
    QMessageBox* box = countdown.countdown();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->text(), QStringLiteral("Чтение закончено. Компьютер будет выключен через 3 с."));
    // With Cancel as the default, a stray Enter leaves the computer on.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));

    countdown.tick();
    QCOMPARE(countdown.secondsLeft(), 2);
    QCOMPARE(box->text(), QStringLiteral("Чтение закончено. Компьютер будет выключен через 2 с."));
    countdown.tick();
    QCOMPARE(box->text(), QStringLiteral("Чтение закончено. Компьютер будет выключен через 1 с."));
    QCOMPARE(f.powerOff.requests, 0);

    // From 3 s, two ticks gave 2 and 1 with no request; this third one uses up the last second,
    // passes the folder on and ends the countdown.
    countdown.tick();
    QCOMPARE(f.powerOff.requests, 1);
    QCOMPARE(f.powerOff.lastSystemFolder, QStringLiteral("/usr/bin"));
    QVERIFY(!countdown.countdown());
    // A tick that comes after the end must not ask for a second power-off.
    countdown.tick();
    QCOMPARE(f.powerOff.requests, 1);
}

void TestPowerOffCountdown::theTimerCounts() {
    Fixture f;
    QVERIFY(f.exposed);
    CountdownPowerOff countdown(f.powerOff, &f.window, 2, 10);
    countdown.switchOff(QStringLiteral("/usr/bin"));
    // Two ticks 10 ms apart are enough. The 30 s are only the upper limit for a slow machine, as
    // the macro returns once the count matches.
    QTRY_COMPARE_WITH_TIMEOUT(f.powerOff.requests, 1, 30000);
    QVERIFY(!countdown.countdown());
}

// The second column is the number of requests expected after the answer: one for switching off
// now, none for each way of backing out.
void TestPowerOffCountdown::userAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("requests");
    QTest::newRow("cancel button") << "cancel" << 0;
    QTest::newRow("Escape") << "escape" << 0;
    QTest::newRow("the window's close box") << "close" << 0;
    QTest::newRow("switch off now") << "now" << 1;
}

void TestPowerOffCountdown::userAnswers() {
    QFETCH(QString, answer);
    QFETCH(int, requests);

    Fixture f;
    QVERIFY(f.exposed);
    // A whole minute: the answer always comes first.
    CountdownPowerOff countdown(f.powerOff, &f.window);
    countdown.switchOff(QStringLiteral("/usr/bin"));
    QMessageBox* box = countdown.countdown();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(countdown.secondsLeft(), 60);

    if (answer == "cancel")
        QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    else if (answer == "escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else if (answer == "close")
        box->close();
    else
        QTest::mouseClick(buttonOf(box, CountdownPowerOff::switchOffNowCaption()), Qt::LeftButton);

    // The box may go only after the event loop has turned, so this polls; the request count is
    // read once the answer has taken full effect.
    QTRY_VERIFY(!countdown.countdown());
    QCOMPARE(f.powerOff.requests, requests);
    // A new end of reading counts from the start again.
    countdown.switchOff(QStringLiteral("/usr/bin"));
    QVERIFY(countdown.countdown());
    QCOMPARE(countdown.secondsLeft(), 60);
    // Still the old number: the new countdown has begun but has passed nothing on.
    QCOMPARE(f.powerOff.requests, requests);
}

void TestPowerOffCountdown::asAnAlert() {
    Fixture f;
    QVERIFY(f.exposed);
    CountdownPowerOff countdown(f.powerOff, &f.window);
    countdown.switchOff(QString());
    // Asks Qt's accessibility layer what a screen reader would be told, so the box must announce
    // itself as an alert and not as an ordinary dialog.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(countdown.countdown());
    QCOMPARE(iface->role(), QAccessible::AlertMessage);
    // The buttons are Qt's, in the language of Qt's translation, which this test does not load.
    QVERIFY(buttonOf(countdown.countdown(), CountdownPowerOff::switchOffNowCaption()));
}

void TestPowerOffCountdown::secondRequestWhileCounting() {
    Fixture f;
    QVERIFY(f.exposed);
    CountdownPowerOff countdown(f.powerOff, &f.window, 60, 1000);
    countdown.switchOff(QStringLiteral("/a"));
    QMessageBox* first = countdown.countdown();
    // A request made during the count neither opens another box nor restarts this one: the same
    // box stays, and the folder passed on at the end is "/a" from the first call, not "/b".
    countdown.switchOff(QStringLiteral("/b"));
    QCOMPARE(countdown.countdown(), first);
    QTest::mouseClick(buttonOf(first, CountdownPowerOff::switchOffNowCaption()), Qt::LeftButton);
    QCOMPARE(f.powerOff.lastSystemFolder, QStringLiteral("/a"));
}

QTEST_MAIN(TestPowerOffCountdown)
#include "tst_power_off_countdown.moc"
