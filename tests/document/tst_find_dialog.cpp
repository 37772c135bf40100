/*
 * Drives the find dialog through its host and a text view, and checks the selection, the button's
 * caption and colour, the focus, the dialog's lifetime and what assistive technology is told. The
 * host creates the dialog on the first selection change or find command and lets go of it when it
 * closes, so tests ask the host for the current one. The last search position belongs to the host
 * and outlives each dialog, while caption, colour and search text start anew. Most tests use a
 * fixture that connects the view's selection changes to the host.
 */
#include "core/runtime_error.h"
#include "document/find_dialog.h"
#include "document/text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One step of a find session and what the view and the button show after it.
struct Step {
    // Click presses the search button, MoveCaret sets the view's SelStart, and ClickBox clicks
    // into the search box.
    enum Action { Click, MoveCaret, ClickBox } action;
    int caret; // MoveCaret: where to; afterwards: the expected SelStart
    QString caption;
    bool red;
};

Step click(int selStart, const char* caption, bool red) {
    return {Step::Click, selStart, caption, red};
}
// A moved caret always brings the caption back to "Find Next", but not the colour, so the caller
// has to say whether the button is still red.
Step moveCaret(int to, bool red) {
    return {Step::MoveCaret, to, "Find Next", red};
}
// Clicking the box is what takes the red away. The caret must stay where it was.
Step clickBox(int selStart) {
    return {Step::ClickBox, selStart, "Find Next", false};
}

const QColor red(255, 0, 0);

// What Form1 does: the view's selection changes reach the host, and the keyboard switch is counted.
struct Fixture {
    // The order of the members matters: the host is built from the view and its callback writes
    // the counter, so both come before it. Destruction runs the other way, and the host goes
    // first.
    TextView view;
    int keyboardSwitches = 0;
    FindDialogHost host{view, [this] {
                            ++keyboardSwitches;
                        }};

    // Without this connection a moved caret would neither create the dialog nor reset the caption.
    Fixture() { QObject::connect(&view, &TextView::SelChange, &host, &FindDialogHost::onSelChange); }
};

} // namespace

// Lets a list of steps travel through a test table as a column. It has to stand outside the
// unnamed namespace, after Step is complete.
Q_DECLARE_METATYPE(QList<Step>)

class TestFindDialog : public QObject {
    Q_OBJECT

private slots:
    void findNext_data();
    void findNext();
    void focusGoesToTheView_data();
    void focusGoesToTheView();
    void selChangeCreatesTheDialogHidden();
    void findCommandShowsTheDialog();
    void closeBoxDestroysAndNextChangeRecreates();
    void refusedKeyboardSwitchStillCreates();
    void captionsFitTheirPlaces();
    void keys_data();
    void keys();
    void controlsForAssistiveTechnology();
};

// The steps of a row run in order on one dialog, so each starts from the caret, caption, colour
// and last position the previous one left.
void TestFindDialog::findNext_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QList<Step>>("steps");

    // LastFindPos starts at 0, so a search from the caret at 0 that finds nothing ends at once.
    QTest::newRow("first search finds nothing") << "абв где"
                                                << "я" << QList<Step>{click(0, "End", true)};
    // The search starts one past the caret: the hit at the caret, and so at offset 0, is skipped.
    QTest::newRow("hit at the caret skipped")
        << "кот и кот"
        << "кот" << QList<Step>{click(6, "Find Next", false), click(6, "End", true)};
    // The pattern fits at offsets 0 to 3. Each search starts one past the caret and not past the
    // whole hit, so it finds 1, 2 and 3. The next click has nothing ahead, leaves the caret at 3
    // and shows "End", and so does every click after it.
    QTest::newRow("overlapping hits, End persists")
        << "ааааа"
        << "аа"
        << QList<Step>{click(1, "Find Next", false), click(2, "Find Next", false),
                       click(3, "Find Next", false), click(3, "End", true), click(3, "End", true)};
    // Moving the caret to 0 resets the caption only, and even a new hit at 1 leaves the button
    // red. After the click into the box the search goes on from 1 to 2 in the normal colour.
    QTest::newRow("red kept until the box is clicked") << "ааааа"
                                                       << "аа"
                                                       << QList<Step>{click(1, "Find Next", false),
                                                                      click(2, "Find Next", false),
                                                                      click(3, "Find Next", false),
                                                                      click(3, "End", true),
                                                                      moveCaret(0, true),
                                                                      click(1, "Find Next", true),
                                                                      clickBox(1),
                                                                      click(2, "Find Next", false)};
    // From a new place with nothing ahead: the caret moved, so the first click is no end yet.
    QTest::newRow("moved caret, nothing ahead")
        << "аа бб"
        << "аа"
        << QList<Step>{click(0, "End", true), moveCaret(3, true), click(3, "Find Next", true),
                       click(3, "End", true)};
    QTest::newRow("Cyrillic case ignored")
        << "Мир и МИР, мИр"
        << "мир" << QList<Step>{click(6, "Find Next", false), click(11, "Find Next", false)};
    QTest::newRow("Latin case ignored") << "word WORD"
                                        << "wOrD" << QList<Step>{click(5, "Find Next", false)};
    // A line break counts as two characters, so the second hit is at 8: "ab", the break, "cd", a
    // space and "a" come before it.
    QTest::newRow("hit across a line break")
        << "ab\r\ncd ab\r\ncd"
        << "b\r\nc"
        << QList<Step>{click(1, "Find Next", false), click(8, "Find Next", false), click(8, "End", true)};
}

void TestFindDialog::findNext() {
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QList<Step>, steps);

    Fixture f;
    f.view.setText(text);
    f.host.showFindDialog();
    Form2* dialog = f.host.dialog();
    QVERIFY(dialog);
    // Setting the text from code is no click into the box, so it does not touch the colour.
    dialog->Text1()->setText(what);

    for (int i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        switch (step.action) {
        case Step::Click:
            QTest::mouseClick(dialog->Command1(), Qt::LeftButton);
            break;
        case Step::MoveCaret:
            f.view.setSelStart(step.caret);
            break;
        case Step::ClickBox:
            QTest::mouseClick(dialog->Text1(), Qt::LeftButton);
            break;
        }
        // A row has several steps but one name, so the step number in the message tells which one
        // failed.
        const QByteArray where = "step " + QByteArray::number(i);
        QVERIFY2(f.view.SelStart() == step.caret,
                 where + ": SelStart " + QByteArray::number(f.view.SelStart()));
        QVERIFY2(dialog->Command1()->text() == step.caption,
                 where + ": " + dialog->Command1()->text().toUtf8());
        QVERIFY2((dialog->Command1BackColor() == red) == step.red, where);
        // It is not enough that the button is no longer red: it must have exactly the normal
        // button colour again.
        if (!step.red)
            QVERIFY2(dialog->Command1BackColor() == Form2::buttonFace(), where);
        // Each click stores the caret, whether it hit or missed. With "аа бб" and the caret moved
        // to 3, the first miss meets a stored 0, so the caption stays and 3 is stored. The second
        // miss finds caret and stored position equal and shows "End".
        if (step.action == Step::Click)
            QCOMPARE(f.host.LastFindPos(), step.caret);
    }
}

void TestFindDialog::focusGoesToTheView_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("viewFocused");

    QTest::newRow("Find Next") << "findNext" << true;
    QTest::newRow("mouse over the surface") << "moveSurface" << true;
    QTest::newRow("mouse over the button") << "moveButton" << false;
    QTest::newRow("mouse over the box") << "moveBox" << false;
    QTest::newRow("close box") << "close" << true;
}

// Starts with the focus in the search box, does one action, and sees whether the focus went to the
// view. Both windows must be on screen first, because focus depends on the window system.
void TestFindDialog::focusGoesToTheView() {
    QFETCH(QString, action);
    QFETCH(bool, viewFocused);

    Fixture f;
    f.view.setText("один два один");
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.host.showFindDialog();
    Form2* dialog = f.host.dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // A widget has the focus only in the active window. Activation may arrive later, hence the
    // retrying check below.
    dialog->activateWindow();
    dialog->Text1()->setFocus();
    QTRY_VERIFY(dialog->Text1()->hasFocus());

    if (action == "findNext") {
        dialog->Text1()->setText("один");
        // click() presses the button without any mouse event, so the focus change must come from
        // the search and not from a pointer moving over the dialog.
        dialog->Command1()->click();
    } else if (action == "moveSurface") {
        // Below the controls, on the dialog's own surface.
        QTest::mouseMove(dialog, QPoint(2, dialog->height() - 2));
    } else if (action == "moveButton") {
        // geometry() is in the parent's coordinates, so its centre serves as a point on the
        // dialog.
        QTest::mouseMove(dialog, dialog->Command1()->geometry().center());
    } else if (action == "moveBox") {
        QTest::mouseMove(dialog, dialog->Text1()->geometry().center());
    } else {
        dialog->close();
    }

    if (viewFocused) {
        QTRY_VERIFY(f.view.hasFocus());
    } else {
        // That something does not happen cannot be polled for, so a late focus change gets 50 ms
        // to show itself before the checks.
        QTest::qWait(50);
        QVERIFY(!f.view.hasFocus());
        QVERIFY(dialog->Text1()->hasFocus());
    }
}

void TestFindDialog::selChangeCreatesTheDialogHidden() {
    Fixture f;
    f.view.setText("текст");
    // The selection change alone makes the host create the dialog, without showing it. The
    // keyboard is switched once per created dialog, not once per change or per showing.
    f.view.setSelStart(2);

    Form2* dialog = f.host.dialog();
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->Command1()->text(), QString("Find Next"));
    QCOMPARE(f.keyboardSwitches, 1);

    // An existing dialog, hidden or shown, is not created again.
    f.view.setSelStart(4);
    f.host.showFindDialog();
    QCOMPARE(f.host.dialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(f.keyboardSwitches, 1);
}

void TestFindDialog::findCommandShowsTheDialog() {
    Fixture f;
    f.host.showFindDialog();

    Form2* dialog = f.host.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(f.keyboardSwitches, 1);
    QCOMPARE(dialog->windowTitle(), QString("Find"));
    QVERIFY(!dialog->parentWidget());
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The mask strips the hints, such as staying on top, and leaves the window type to compare.
    QCOMPARE(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(dialog->Label1()->text(), QString("Find What:"));
    QCOMPARE(dialog->Text1()->text(), QString());

    // Open already: brought to the front, not made again.
    f.host.showFindDialog();
    QCOMPARE(f.host.dialog(), dialog);
    QCOMPARE(f.keyboardSwitches, 1);
}

void TestFindDialog::closeBoxDestroysAndNextChangeRecreates() {
    Fixture f;
    f.view.setText("аб аб");
    f.host.showFindDialog();
    // A QPointer turns null when its object is deleted, which shows that the closed dialog is
    // really destroyed and not just hidden.
    QPointer<Form2> first = f.host.dialog();
    first->Text1()->setText("аб");
    first->Command1()->click();
    // The first click goes from 0 to the hit at 3. The second finds nothing beyond it and shows
    // "End".
    first->Command1()->click();
    QCOMPARE(first->Command1()->text(), QString("End"));
    QCOMPARE(f.host.LastFindPos(), 3);

    first->close();
    // The host gives up the dialog at once, while the deletion itself may need the event loop, so
    // the next check retries.
    QVERIFY(!f.host.dialog());
    QTRY_VERIFY(first.isNull());

    f.view.setSelStart(1);
    Form2* second = f.host.dialog();
    QVERIFY(second);
    QVERIFY(!second->isVisible());
    QCOMPARE(f.keyboardSwitches, 2);
    // A new dialog starts afresh; LastFindPos outlives the old one.
    QCOMPARE(second->Command1()->text(), QString("Find Next"));
    QCOMPARE(second->Command1BackColor(), Form2::buttonFace());
    QCOMPARE(second->Text1()->text(), QString());
    QCOMPARE(f.host.LastFindPos(), 3);

    // This dialog was never shown, yet closing it must make the host let go of it too. From here
    // on the pointer is only compared, not dereferenced.
    second->close();
    f.host.showFindDialog();
    QVERIFY(f.host.dialog());
    QVERIFY(f.host.dialog() != second);
    QCOMPARE(f.keyboardSwitches, 3);
}

void TestFindDialog::refusedKeyboardSwitchStillCreates() {
    TextView view;
    // The keyboard switch throws each time. The host must not let the exception out or give up
    // creating the dialog.
    FindDialogHost host(view, [] { throw RuntimeError(RuntimeError::InvalidCall, "no layout switch"); });
    view.setText("текст");

    // No signal is connected in this test, so the slot is called directly.
    host.onSelChange();
    QVERIFY(host.dialog());
    host.showFindDialog();
    QVERIFY(host.dialog()->isVisible());
}

void TestFindDialog::captionsFitTheirPlaces() {
    Fixture f;
    f.host.showFindDialog();
    Form2* dialog = f.host.dialog();

    // The places are fixed in twips; a wide desktop font must not cut the captions.
    const QFontMetrics label(dialog->Label1()->font());
    QVERIFY(label.horizontalAdvance("Find What:") <= dialog->Label1()->width());
    const QFontMetrics button(dialog->Command1()->font());
    // The label's text may fill its whole width, but the button's must leave at least one pixel
    // free.
    QVERIFY(button.horizontalAdvance("Find Next") < dialog->Command1()->width());
}

// The text "два один два один" has its hits at 4 and 13. A third Enter finds nothing more, so the
// selection stays at 13 and only the caption changes. Escape closes the dialog, so no key may
// follow it in a row.
void TestFindDialog::keys_data() {
    QTest::addColumn<QString>("focus"); // "box" or "button"
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selStart"); // -1: the dialog is closed
    QTest::addColumn<QString>("caption");

    QTest::newRow("Enter in the box") << "box" << QList<int>{Qt::Key_Return} << 4 << "Find Next";
    QTest::newRow("keypad Enter in the box") << "box" << QList<int>{Qt::Key_Enter} << 4 << "Find Next";
    QTest::newRow("Enter again finds the next")
        << "box" << QList<int>{Qt::Key_Return, Qt::Key_Return} << 13 << "Find Next";
    QTest::newRow("Enter past the last shows End")
        << "box" << QList<int>{Qt::Key_Return, Qt::Key_Return, Qt::Key_Return} << 13 << "End";
    QTest::newRow("Enter on the button") << "button" << QList<int>{Qt::Key_Return} << 4 << "Find Next";
    QTest::newRow("Space on the button") << "button" << QList<int>{Qt::Key_Space} << 4 << "Find Next";
    QTest::newRow("Escape in the box") << "box" << QList<int>{Qt::Key_Escape} << -1 << "";
    QTest::newRow("Escape on the button") << "button" << QList<int>{Qt::Key_Escape} << -1 << "";
}

void TestFindDialog::keys() {
    QFETCH(QString, focus);
    QFETCH(QList<int>, keys);
    QFETCH(int, selStart);
    QFETCH(QString, caption);

    Fixture f;
    f.view.setText("два один два один");
    f.host.showFindDialog();
    QPointer<Form2> dialog = f.host.dialog();
    dialog->Text1()->setText("один");
    // The two control types have no common pointer type of their own, so one side is cast to
    // QWidget for the conditional to compile.
    QWidget* target = focus == "box" ? static_cast<QWidget*>(dialog->Text1()) : dialog->Command1();

    // Each key goes where the focus is in the dialog, as the user types it there.
    for (int key : keys)
        QTest::keyClick(target, Qt::Key(key));

    if (selStart < 0) {
        QVERIFY(!f.host.dialog());
        QTRY_VERIFY(dialog.isNull());
        // The dialog is gone, so the checks below must not reach for it.
        return;
    }
    QCOMPARE(f.view.SelStart(), selStart);
    // Holds after "End" as well: a failed search keeps the last hit selected.
    QCOMPARE(f.view.SelText(), QString("один"));
    QCOMPARE(dialog->Command1()->text(), caption);
}

void TestFindDialog::controlsForAssistiveTechnology() {
    Fixture f;
    f.view.setText("один");
    f.host.showFindDialog();
    Form2* dialog = f.host.dialog();

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog);
    QCOMPARE(window->text(QAccessible::Name), QString("Find"));
    QVERIFY(window->text(QAccessible::Description).contains("Escape"));

    // The box is named by its label.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dialog->Text1());
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), QString("Find What:"));
    QVERIFY(!box->text(QAccessible::Description).isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog->Label1())->role(), QAccessible::StaticText);

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(dialog->Command1());
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QString("Find Next"));
    QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // This word must be in the description exactly while the button is red, so its absence stands
    // for the normal state.
    QVERIFY(!button->text(QAccessible::Description).contains("конца"));

    // The red button's "End" is heard as the name, and what the colour says as the description; the
    // colour outlasts the caption until the box is clicked.
    dialog->Text1()->setText("один");
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); // an animated click
    // The press is finished later by the event loop, so the caption is awaited. The only hit is at
    // the caret, at 0, and is skipped. As the last position is also 0, the first press already
    // ends the search.
    QTRY_COMPARE(button->text(QAccessible::Name), QString("End"));
    QVERIFY(button->text(QAccessible::Description).contains("конца"));
    // The moved caret resets the name but not the description, which follows the colour.
    f.view.setSelStart(2);
    QCOMPARE(button->text(QAccessible::Name), QString("Find Next"));
    QVERIFY(button->text(QAccessible::Description).contains("конца"));
    QTest::mouseClick(dialog->Text1(), Qt::LeftButton);
    QVERIFY(!button->text(QAccessible::Description).contains("конца"));
}

QTEST_MAIN(TestFindDialog)
#include "tst_find_dialog.moc"
