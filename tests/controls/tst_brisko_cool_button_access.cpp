/*
 * Plays key, mouse, focus and assistive-technology actions against the image button and checks the
 * clicks it signals, the pixels it paints and the state it reports. Apart from the name test, the
 * tests build a Fixture and check its `active` flag first, because keyboard focus arrives in an
 * active window and later results would mean nothing without it. The keyboard cases are lists of
 * words that keys() splits and plays back one after another on a single button. The name test
 * reads the accessible interface of a button whose window is not shown.
 */
#include "controls/pointer_driver.h"

#include "controls/brisko_cool_button.h"
#include "core/ole_color.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The face and highlight colours differ in all three channels, so reading one pixel is enough to
// tell the frame from the face.
const QColor kFace(200, 200, 200);
const QColor kHighlight(0, 90, 200);

// An active window with a line edit (where the focus starts) and two 23-pixel image buttons.
struct Fixture {
    // The children are made before show() so that they appear with the window, and the focus is
    // set last, once the window has had its chance to become active.
    Fixture() {
        window.resize(200, 100);
        window.move(40, 40);
        edit = new QLineEdit(&window);
        edit->setGeometry(10, 60, 100, 25);
        for (int i = 0; i < 2; ++i) {
            buttons[i] = new BriskoCoolButton(&window);
            // The buttons cover x 30 to 52 and x 70 to 92, so a gap of 17 pixels separates them.
            buttons[i]->setGeometry(30 + 40 * i, 20, 23, 23);
            // Without a caption no text can run through the pixels that focusFrame() samples.
            buttons[i]->setCaptionTitle(QString());
            buttons[i]->setButtonBackColor(OleColor::fromRgb(kFace.red(), kFace.green(), kFace.blue()));
            // Changing a copy of the button's own palette replaces Highlight and keeps the other
            // roles, among them Dark, which keys() compares with the pressed edge.
            QPalette colors = buttons[i]->palette();
            colors.setColor(QPalette::Highlight, kHighlight);
            buttons[i]->setPalette(colors);
        }
        QWidget::setTabOrder(edit, buttons[0]);
        QWidget::setTabOrder(buttons[0], buttons[1]);
        window.show();
        QApplication::setActiveWindow(&window);
        // A failed QVERIFY leaves just the function it stands in, so a check here could not stop
        // the test. The result is stored for the test itself to verify.
        active = QTest::qWaitForWindowActive(&window);
        edit->setFocus();
    }
    BriskoCoolButton* button() const { return buttons[0]; }

    // Owns the edit and the buttons as their parent, so the pointers below are valid as long as
    // the fixture lives.
    QWidget window;
    QLineEdit* edit = nullptr;
    BriskoCoolButton* buttons[2] = {};
    bool active = false;
};

} // namespace

class TestBriskoCoolButtonAccess : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void tabReachesButtonsAndAClickLeavesTheFocus();
    void focusFrame();
    void accessibleName_data();
    void accessibleName();
    void accessibleStateAndActions();
};

void TestBriskoCoolButtonAccess::keys_data() {
    // Steps: "press K", "release K", "repeat K" (an auto-repeated press), "disable", "focus away".
    QTest::addColumn<QStringList>("steps");
    // Number of CLICKED signals after the whole list of steps, not after one step.
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("pressedLookAtTheEnd");

    QTest::newRow("Space press shows the pressed look") << QStringList{"press Space"} << 0 << true;
    QTest::newRow("Space press and release click")
        << QStringList{"press Space", "release Space"} << 1 << false;
    // Holding a key down gives one press, a run of repeats and one release. A click for each
    // repeat would count three or more here.
    QTest::newRow("auto-repeat clicks once")
        << QStringList{"press Space", "repeat Space", "repeat Space", "release Space"} << 1 << false;
    QTest::newRow("Enter") << QStringList{"press Enter", "release Enter"} << 1 << false;
    QTest::newRow("Return") << QStringList{"press Return", "release Return"} << 1 << false;
    // The release still follows the Escape and must find no press left to complete.
    QTest::newRow("Escape undoes a Space press")
        << QStringList{"press Space", "press Escape", "release Space"} << 0 << false;
    // The release is sent straight to the button although the focus is in the edit by then, so the
    // row passes only if losing the focus has dropped the press.
    QTest::newRow("focus lost undoes a Space press")
        << QStringList{"press Space", "focus away", "release Space"} << 0 << false;
    // Qt withholds key events from the handlers of a disabled widget, so the pressed look must end
    // with the disabling and cannot wait for the release.
    QTest::newRow("disabled while Space is held")
        << QStringList{"press Space", "disable", "release Space"} << 0 << false;
    QTest::newRow("a letter does nothing") << QStringList{"press A", "release A"} << 0 << false;
}

void TestBriskoCoolButtonAccess::keys() {
    QFETCH(QStringList, steps);
    QFETCH(int, clicks);
    QFETCH(bool, pressedLookAtTheEnd);

    Fixture f;
    QVERIFY(f.active);
    BriskoCoolButton* button = f.button();
    button->setFocus();
    QVERIFY(button->hasFocus());
    // Taken while the button has the focus. The "focus away" row compares it with a face taken
    // without the focus, so face() must give the same image in both cases.
    const QImage atRest = button->face();
    // Created after setFocus(), so it counts what the steps cause and nothing earlier.
    QSignalSpy clicked(button, &BriskoCoolButton::CLICKED);

    const QHash<QString, Qt::Key> keys{{"Space", Qt::Key_Space},
                                       {"Enter", Qt::Key_Enter},
                                       {"Return", Qt::Key_Return},
                                       {"Escape", Qt::Key_Escape},
                                       {"A", Qt::Key_A}};
    for (const QString& step : steps) {
        // "press Space" splits into "press" and Key_Space. "disable" has no second word and "away"
        // is not in the table, so both give Key_unknown, which their branches do not use.
        const QString what = step.section(QLatin1Char(' '), 0, 0);
        const Qt::Key key = keys.value(step.section(QLatin1Char(' '), 1), Qt::Key_unknown);
        // A first word without a branch here is passed over silently, so a new kind of step needs
        // a branch of its own.
        if (what == QLatin1String("press"))
            QTest::keyPress(button, key);
        else if (what == QLatin1String("repeat")) {
            // QTest::keyPress() cannot mark a press as auto-repeated, so the event is built by
            // hand; the final `true` is that mark.
            QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(button, &repeated);
        } else if (what == QLatin1String("release"))
            QTest::keyRelease(button, key);
        else if (what == QLatin1String("disable"))
            button->setEnabled(false);
        else if (what == QLatin1String("focus"))
            f.edit->setFocus();
    }

    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(button->showsPressed(), pressedLookAtTheEnd);
    // The pressed look is the mouse's: the sunken edge's dark upper-left corner; at rest the face.
    const QColor corner = button->face().pixelColor(0, 0);
    // A disabled button may be drawn differently from one at rest, so the "disable" row relies on
    // the click count and showsPressed() alone.
    if (pressedLookAtTheEnd)
        QCOMPARE(corner.rgb(), button->palette().color(QPalette::Dark).rgb());
    else if (button->isEnabled())
        QCOMPARE(button->face(), atRest);
}

void TestBriskoCoolButtonAccess::tabReachesButtonsAndAClickLeavesTheFocus() {
    Fixture f;
    QVERIFY(f.active);
    QVERIFY(f.edit->hasFocus());
    // The key goes to whichever widget has the focus at that moment, since each Tab moves it on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.buttons[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.buttons[1]);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), f.buttons[0]);

    // A toolbar button clicked with the mouse leaves the focus where the user was typing.
    f.edit->setFocus();
    QSignalSpy clicked(f.buttons[1], &BriskoCoolButton::CLICKED);
    PointerDriver pointer(f.buttons[1]);
    // Starts outside the 23-pixel button, so that the next move enters it as a real pointer would.
    pointer.moveTo({100, 5});
    pointer.moveTo({10, 10});
    pointer.press(Qt::LeftButton);
    pointer.release(Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(f.edit->hasFocus());

    // A disabled button is passed over.
    f.buttons[0]->setEnabled(false);
    // Tab from the edit would normally stop at buttons[0], as it did at the start of the test.
    QTest::keyClick(f.edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.buttons[1]);
}

void TestBriskoCoolButtonAccess::focusFrame() {
    Fixture f;
    QVERIFY(f.active);
    BriskoCoolButton* button = f.button();
    // The 23 pixels run from 0 to 22, hence 22 - inset for the right and bottom sides; 11 is the
    // middle.
    const int inset = BriskoCoolButton::FocusFrameInset;
    // Points of the frame on each side, and one inside it and one on the edge outside it.
    const QList<QPoint> frame{{inset, 11}, {22 - inset, 11}, {11, inset}, {11, 22 - inset}};
    // With both neighbours still in the face colour, the frame's left side is exactly one pixel
    // wide.
    const QList<QPoint> notFrame{{inset + 1, 11}, {inset - 1, 11}};

    // Grabbed before the button has the focus, to show that these points are plain face and that
    // the later highlight comes from the frame.
    QImage shot = button->grab().toImage();
    for (const QPoint& p : frame)
        QCOMPARE(shot.pixelColor(p), kFace);

    button->setFocus();
    shot = button->grab().toImage();
    for (const QPoint& p : frame)
        QCOMPARE(shot.pixelColor(p), kHighlight);
    for (const QPoint& p : notFrame)
        QCOMPARE(shot.pixelColor(p), kFace);

    f.edit->setFocus();
    QCOMPARE(button->grab().toImage().pixelColor(frame[0]), kFace);
}

// The second row sets both an accessible name and a tool tip, and expects the accessible name to
// win.
void TestBriskoCoolButtonAccess::accessibleName_data() {
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");

    QTest::newRow("tool tip") << QString() << "Говорить" << QString() << "Говорить";
    QTest::newRow("accessible name first") << "Читать вслух"
                                           << "Говорить" << QString() << "Читать вслух";
    QTest::newRow("caption without tool tip") << QString() << QString() << "Пуск"
                                              << "Пуск";
}

void TestBriskoCoolButtonAccess::accessibleName() {
    QFETCH(QString, accessibleName);
    QFETCH(QString, toolTip);
    QFETCH(QString, caption);
    QFETCH(QString, name);

    QWidget window;
    auto* button = new BriskoCoolButton(&window);
    button->setAccessibleName(accessibleName);
    button->setToolTip(toolTip);
    button->setCaptionTitle(caption);
    // Differs from every tool tip in the rows, so a description filled from the tool tip would
    // fail the check.
    button->setAccessibleDescription(QStringLiteral("Начать чтение от курсора (F5)"));

    // Qt keeps the interface and deletes it with its object, so the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Начать чтение от курсора (F5)"));
    QCOMPARE(iface->parent()->object(), &window);
}

// The click count runs through the whole test: 1 from the press action, 2 after Space, 3 after the
// mouse, and still 3 after an action on the disabled button.
void TestBriskoCoolButtonAccess::accessibleStateAndActions() {
    Fixture f;
    QVERIFY(f.active);
    BriskoCoolButton* button = f.button();
    QSignalSpy clicked(button, &BriskoCoolButton::CLICKED);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);

    // state() returns a snapshot by value, so it is asked for again after each change.
    QAccessible::State state = iface->state();
    QVERIFY(state.focusable && !state.focused && !state.disabled && !state.pressed);
    QCOMPARE(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(),
                                                  QAccessibleActionInterface::setFocusAction()}));
    // Space alone is announced, although Enter and Return click as well, as keys() shows.
    QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QStringLiteral("Space")});

    // The button does not have the focus yet, so the press action has to work without it.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 1);
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    QVERIFY(button->hasFocus());
    QVERIFY(iface->state().focused);

    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(iface->state().pressed);
    QTest::keyRelease(button, Qt::Key_Space);
    QVERIFY(!iface->state().pressed);
    QCOMPARE(clicked.count(), 2);

    // The mouse's pressed look is "pressed" as well.
    PointerDriver pointer(button);
    pointer.moveTo({100, 5});
    pointer.moveTo({10, 10});
    pointer.press(Qt::LeftButton);
    QVERIFY(iface->state().pressed);
    pointer.release(Qt::LeftButton);
    QVERIFY(!iface->state().pressed);

    // Disabling must also take the focus away, which the button has held since the setFocus
    // action.
    button->setEnabled(false);
    state = iface->state();
    QVERIFY(state.disabled && !state.focused);
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.count(), 3);
}

QTEST_MAIN(TestBriskoCoolButtonAccess)
#include "tst_brisko_cool_button_access.moc"
