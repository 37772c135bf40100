/*
 * Checks that a message box reaches assistive technology as an alert, with its title as name, its
 * text as value and the requested icon. Showing the box blocks until it is answered, so a timer
 * started beforehand examines it from within the box's own event loop and then presses Enter. The
 * findings are compared once the call has returned.
 */
#include "platform/message_box.h"
#include "reading/end_of_text.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void shownAsAnAlert_data();
    void shownAsAnAlert();
};

void TestMessageBox::shownAsAnAlert_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("shownIcon");
    // Even without an icon the box must have the alert role.
    QTest::newRow("end of text, no icon") << int(MessageBox::NoIcon) << int(QMessageBox::NoIcon);
    QTest::newRow("error") << int(MessageBox::Critical) << int(QMessageBox::Critical);
    QTest::newRow("notice") << int(MessageBox::Information) << int(QMessageBox::Information);
}

void TestMessageBox::shownAsAnAlert() {
    QFETCH(int, icon);
    QFETCH(int, shownIcon);

    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtMessageBox boxes(&window);

    // What the box is, seen while it waits for the user, who then presses Enter.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    // No icon has this value, so the comparison fails if the box was not examined.
    int iconShown = -1;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the key press, so that no later tick examines the box again.
        look.stop();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        role = iface->role();
        name = iface->text(QAccessible::Name);
        value = iface->text(QAccessible::Value);
        // Everything is copied out before Enter closes the box.
        iconShown = box->icon();
        QTest::keyClick(box, Qt::Key_Return);
    });
    look.start();
    boxes.show(EndOfText::Message, EndOfText::Title, MessageBox::Icon(icon));

    QCOMPARE(role, QAccessible::AlertMessage);
    // Named by its title; what it says is its value.
    QCOMPARE(name, EndOfText::Title);
    QCOMPARE(value, EndOfText::Message);
    QCOMPARE(iconShown, shownIcon);
}

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"
