// The main window from the keyboard and as assistive technology sees it: real key events through Qt's
// shortcut handling, the real accessibility interfaces, the real text view and agent.
#include "controls/brisko_cool_button.h"
#include "dialogs/scripted_dialog_backend.h"
#include "document/find_dialog.h"
#include "document/status_bar.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/help_and_about.h"
#include "mainwindow/keyboard_access.h"
#include "mainwindow/main_window_accessible.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/program_starter.h"
#include "platform/registry_backend.h"
#include "reading/end_of_text.h"
#include "reading/reading_chain.h"
#include "reading/voice_controls.h"
#include "support/program_folder.h"
#include "support/temporary_config.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

namespace {

using MainWindowAccessibility::ReadingState;

// The long first sentence keeps a reading going while the next keys are sent, and the short second
// one is a target that the find test can tell from its whole chunk.
const QString LongText = QStringLiteral("Первое предложение читается долго, не за миг. Второе. Третье.");

// A started main window, shown and active, with the focus in the text view; doubles for the message box,
// power-off, registry (no greeting), the help viewer and the common dialogs (every dialog cancelled).
struct KeyboardForm {
    // A pace of 1.0 speaks in real time; the test that waits for the end of the text passes a
    // larger value. A constructor cannot use the test macros to fail, so it leaves its outcome in
    // loaded and active, and tests must check these before touching the form.
    explicit KeyboardForm(double pace = 1.0) {
        Form1Platform platform;
        // The platform holds plain pointers to the members below, so those must outlive the form.
        platform.messageBox = &messages;
        platform.powerOff = &powerOff;
        platform.registry = &registry;
        platform.programStarter = &starter;
        platform.dialogBackend = &dialogs;
        platform.programFolder = folder.path();
        platform.agentOptions.output = AgentOptions::Output::Null;
        platform.agentOptions.nullPace = pace;
        form = std::make_unique<Form1>(platform);
        loaded = form->Load();
        if (!loaded)
            return;
        form->show();
        // Shortcuts of a window fire only while it is active, so key tests depend on this step and
        // on the wait after it.
        QApplication::setActiveWindow(form.get());
        active = QTest::qWaitForWindowActive(form.get());
        form->RTB1->setFocus();
    }
    Form1* operator->() { return form.get(); }
    // A key as the user presses it: to whatever has the focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = {}) {
        // The target follows the application's focus and not this form, so the same helper types
        // into the find dialog once that is active. The active window is the fallback when no
        // widget has the focus.
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    TemporaryConfig config;
    ProgramFolder folder{
        {QStringLiteral("invisible.acs"), QStringLiteral("glukdig.txt"), QStringLiteral("vocalibrum.html")}};
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    MemoryRegistryBackend registry;
    RecordingProgramStarter starter;
    ScriptedDialogBackend dialogs;
    // Declared after the doubles and the folder, so it is destroyed before them, while its
    // pointers are still valid.
    std::unique_ptr<Form1> form;
    bool loaded = false;
    bool active = false;
};

// Every interface below root, depth first.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit,
          int depth = 0) {
    // Missing children are skipped, and the depth limit bounds the recursion: the root is depth 0,
    // and anything deeper than 12 is not visited.
    if (!root || depth > 12)
        return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i)
        walk(root->child(i), visit, depth + 1);
}

} // namespace

// Each test builds its own KeyboardForm, so no reading, dialog or selection carries over from one
// to the next.
class TestKeyboardAndAccessibility : public QObject {
    Q_OBJECT
private slots:
    void commandKeys_data();
    void commandKeys();
    void speakFromTheFindDialog();
    void tabThroughTheToolbar();
    void tabCharacterWithCtrlTab();
    void everyControlIsNamed();
    void toolbarButtonsNameTheirKeys_data();
    void toolbarButtonsNameTheirKeys();
    void readingStateOnTheWindow();
    void helpListsEveryKey();
};

// The modifiers travel as int because the sum of two different flags, ctrl + shift, is the same as
// their union; the test converts them back. The effect string selects the branch that checks the
// result.
void TestKeyboardAndAccessibility::commandKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");

    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("open") << int(Qt::Key_O) << ctrl << "open dialog";
    QTest::newRow("paste replacing the text") << int(Qt::Key_V) << ctrl + shift << "pasted";
    // The view inserts here by itself, next to the command with Shift that replaces the whole
    // text. The row guards against the command taking over plain Ctrl+V.
    QTest::newRow("paste at the caret stays the view's") << int(Qt::Key_V) << ctrl << "pasted at the caret";
    QTest::newRow("find") << int(Qt::Key_F) << ctrl << "find dialog";
    QTest::newRow("background colour") << int(Qt::Key_B) << ctrl + shift << "colour dialog";
    QTest::newRow("font") << int(Qt::Key_F) << ctrl + shift << "font dialog";
    QTest::newRow("speak") << int(Qt::Key_F5) << 0 << "reading";
    QTest::newRow("by lines") << int(Qt::Key_1) << ctrl << "by lines";
    QTest::newRow("help") << int(Qt::Key_F1) << 0 << "help";
    QTest::newRow("menus") << int(Qt::Key_F10) << 0 << "menu open";
    QTest::newRow("exit") << int(Qt::Key_Q) << ctrl << "closed";
}

// Branches whose command changes the text or closes the window return early; the others fall
// through to the last line, which checks that the key typed nothing.
void TestKeyboardAndAccessibility::commandKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);

    // Filled for every row, so an unwanted paste would also show in the final comparison.
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    KeyboardForm form;
    QVERIFY(form.loaded && form.active);
    form->RTB1->setText(LongText);
    form->RTB1->setSelStart(0);
    KeyboardForm::press(key, Qt::KeyboardModifiers(modifiers));

    // The command ran, and no key reached the text as typing.
    if (effect == "open dialog" || effect == "colour dialog" || effect == "font dialog") {
        // The first word of the effect is the name the dialog double records: "colour dialog"
        // gives "colour". The list must hold that one call and no other.
        QCOMPARE(form.dialogs.calls, QStringList{effect.section(QLatin1Char(' '), 0, 0)});
    } else if (effect == "pasted") {
        QCOMPARE(form->RTB1->Text(), QStringLiteral("вставка"));
        // Replacing the text from the clipboard also puts the source's name in the status bar,
        // which pasting at the caret is not checked for.
        QCOMPARE(form->Picture2->Label1(2)->text(), QStringLiteral("Clipboard"));
        return;
    } else if (effect == "pasted at the caret") {
        QCOMPARE(form->RTB1->Text(), QStringLiteral("вставка") + LongText);
        return;
    } else if (effect == "find dialog") {
        QVERIFY(form->findDialogs().dialog());
        QVERIFY(form->findDialogs().dialog()->isVisible());
    } else if (effect == "reading") {
        QVERIFY(form->chain().reading());
        // Speak and stop swap their enabled states when a reading starts; F6 has to give speak
        // back.
        QVERIFY(!form->mnuSpeak->isEnabled());
        QVERIFY(form->mnuStop->isEnabled());
        form.press(Qt::Key_F6);
        QVERIFY(!form->chain().reading());
        QVERIFY(form->mnuSpeak->isEnabled());
    } else if (effect == "by lines") {
        QVERIFY(form->mnuline->isChecked() && !form->mnusen->isChecked());
        // The two modes exclude each other, so choosing one must uncheck the other in both
        // directions.
        form.press(Qt::Key_2, Qt::ControlModifier);
        QVERIFY(!form->mnuline->isChecked() && form->mnusen->isChecked());
    } else if (effect == "help") {
        QCOMPARE(form.starter.opened, QStringList{helpFilePath(form.folder.path())});
    } else if (effect == "menu open") {
        QAction* file = form->menuBar()->actions().constFirst();
        QCOMPARE(form->menuBar()->activeAction(), file);
        // Polled, because the menu may become visible only after further events have been handled.
        QTRY_VERIFY(file->menu()->isVisible());
        file->menu()->close();
    } else if (effect == "closed") {
        QVERIFY(!form->isVisible());
        return;
    }
    QCOMPARE(form->RTB1->Text(), LongText);
}

void TestKeyboardAndAccessibility::speakFromTheFindDialog() {
    KeyboardForm form;
    QVERIFY(form.loaded && form.active);
    form->RTB1->setText(LongText);
    form.press(Qt::Key_F, Qt::ControlModifier);
    Form2* find = form->findDialogs().dialog();
    QVERIFY(find);
    // The dialog must be the active window for its keys to be handled there, just as the
    // constructor does for the main window.
    QApplication::setActiveWindow(find);
    QVERIFY(QTest::qWaitForWindowActive(find));
    find->Text1()->setFocus();

    // The hit is where the reading starts: F5 in the dialog reads from it.
    find->Text1()->setText(QStringLiteral("Второе"));
    form.press(Qt::Key_Return);
    QCOMPARE(form->RTB1->SelText(), QStringLiteral("Второе"));
    // The search leaves the dialog active, so the F5 that follows is really pressed in the dialog.
    QVERIFY(find->isActiveWindow());
    form.press(Qt::Key_F5);
    QVERIFY(form->chain().reading());
    // The selection grows from the found word to the spoken chunk, now with the full stop; it does
    // not go back to the first sentence.
    QCOMPARE(form->RTB1->SelText(), QStringLiteral("Второе."));
    form.press(Qt::Key_F6);
    QVERIFY(!form->chain().reading());
    // Pressed only after the reading has stopped, so this Escape is the dialog's own: it closes
    // it, and dialog() becomes null.
    form.press(Qt::Key_Escape);
    QVERIFY(!form->findDialogs().dialog());
}

void TestKeyboardAndAccessibility::tabThroughTheToolbar() {
    KeyboardForm form;
    QVERIFY(form.loaded && form.active);
    form->RTB1->setText(LongText);
    QVERIFY(form->RTB1->hasFocus());

    // Tab from the text view passes the buttons in index order, 0 to 6, and the next Tab returns
    // to the view.
    for (int index = 0; index < 7; ++index) {
        form.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->CB1(index));
    }
    form.press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->RTB1);
    // Qt reports Shift+Tab as the Backtab key with Shift still held, so both are sent.
    form.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->CB1(6));
    // None of the Tab presses may have put a tab character into the text.
    QCOMPARE(form->RTB1->Text(), LongText);

    // Enter on the find button runs its command, as a click does.
    form->CB1(4)->setFocus();
    form.press(Qt::Key_Return);
    QVERIFY(form->findDialogs().dialog() && form->findDialogs().dialog()->isVisible());
    form->findDialogs().closeFindDialog();
    // The find dialog took the activation, so the main window has to be active again before F5 is
    // pressed.
    QApplication::setActiveWindow(form.form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.form.get()));

    // While reading only stop is there to reach, and Space on it stops.
    form->RTB1->setFocus();
    form->RTB1->setSelStart(0);
    form.press(Qt::Key_F5);
    QVERIFY(form->chain().reading());
    form.press(Qt::Key_Tab);
    // The other six buttons are disabled during a reading, so Tab jumps over 0, 1 and 2 to reach
    // stop.
    QCOMPARE(QApplication::focusWidget(), form->CB1(3));
    // With the focus on the button, Space presses it and stops the reading; in the text view the
    // same key only pauses.
    form.press(Qt::Key_Space);
    QVERIFY(!form->chain().reading());
}

void TestKeyboardAndAccessibility::tabCharacterWithCtrlTab() {
    KeyboardForm form;
    QVERIFY(form.loaded && form.active);
    form->RTB1->setText(QStringLiteral("аб"));
    // The caret stands between the two letters, so the result shows that the character goes in at
    // the caret. Plain Tab moves the focus instead, which is why this needs Ctrl.
    form->RTB1->setSelStart(1);
    form.press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form->RTB1->Text(), QStringLiteral("а\tб"));
    QVERIFY(form->RTB1->hasFocus());
}

void TestKeyboardAndAccessibility::everyControlIsNamed() {
    KeyboardForm form;
    QVERIFY(form.loaded && form.active);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Vocalibrum 2.0"));

    // Nothing the user meets is a nameless filler.
    const QList<QAccessible::Role> named{QAccessible::Button,  QAccessible::Slider,
                                         QAccessible::ToolBar, QAccessible::StatusBar,
                                         QAccessible::MenuBar, QAccessible::EditableText};
    QHash<QAccessible::Role, int> seen;
    QStringList fillers, nameless;
    // One pass gathers three things: widgets with no real role, controls without a name, and a
    // count of widgets by role. The lists are reported whole, so a failure names all offenders at
    // once.
    walk(window, [&](QAccessibleInterface* iface) {
        const QObject* object = iface->object();
        // The scroll area's own parts inside the text view are the toolkit's.
        if (object && object->objectName().startsWith(QLatin1String("qt_")))
            return;
        // Class and object name identify a widget in the failure message; an interface with no
        // object behind it has only its accessible name.
        const QString where = object ? QString::fromLatin1(object->metaObject()->className()) +
                                           QLatin1Char(' ') + object->objectName()
                                     : iface->text(QAccessible::Name);
        // Client is the role Qt gives a plain widget that states none, so finding it means a
        // container is presented without a meaning.
        if (iface->role() == QAccessible::Client)
            fillers << where;
        if (named.contains(iface->role()) && iface->text(QAccessible::Name).isEmpty())
            nameless << where;
        // Parts without a widget of their own are left out, so the counts below are of real
        // controls.
        if (object && object->isWidgetType())
            ++seen[iface->role()];
    });
    QVERIFY2(fillers.isEmpty(), qPrintable(fillers.join(QStringLiteral(", "))));
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
    QCOMPARE(seen.value(QAccessible::Button), 7);
    QCOMPARE(seen.value(QAccessible::Slider), 2);
    QCOMPARE(seen.value(QAccessible::ToolBar), 1);
    QCOMPARE(seen.value(QAccessible::StatusBar), 1);
    int lines = 0;
    // The separators are found by object name, whose bracket must be escaped in the pattern. The
    // count after the loop keeps it from passing when no name matches.
    for (QWidget* line : form->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^Line1\\(")))) {
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Separator);
        ++lines;
    }
    QCOMPARE(lines, 10);

    QCOMPARE(QAccessible::queryAccessibleInterface(form->RTB1)->text(QAccessible::Name),
             QStringLiteral("Текст"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form->voice().HScroll1)->text(QAccessible::Name),
             QStringLiteral("Скорость"));
    // The slider's value is exposed as text, so it is compared with the number turned into a
    // string.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->voice().HScroll2)->text(QAccessible::Value),
             QString::number(form->voice().HScroll2->value()));
}

void TestKeyboardAndAccessibility::toolbarButtonsNameTheirKeys_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::newRow("CB1(0)") << 0 << "Открыть"
                            << "Ctrl+O";
    QTest::newRow("CB1(1)") << 1 << "Вставить из Clipboard"
                            << "Ctrl+Shift+V";
    QTest::newRow("CB1(2)") << 2 << "Говорить"
                            << "F5";
    QTest::newRow("CB1(3)") << 3 << "Остановить"
                            << "F6";
    QTest::newRow("CB1(4)") << 4 << "Поиск"
                            << "Ctrl+F";
    QTest::newRow("CB1(5)") << 5 << "Цвет фона"
                            << "Ctrl+Shift+B";
    QTest::newRow("CB1(6)") << 6 << "Шрифт"
                            << "Ctrl+Shift+F";
}

// The keys are checked in the description and not in the name, so a screen reader can announce the
// button without them.
void TestKeyboardAndAccessibility::toolbarButtonsNameTheirKeys() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, keys);

    KeyboardForm form;
    QVERIFY(form.loaded);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(form->CB1(index));
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
    QCOMPARE(button->text(QAccessible::Description), QStringLiteral("Клавиши: ") + keys);
    QCOMPARE(button->parent()->role(), QAccessible::ToolBar);

    // Disabled while reading, as the button is; the stop button stays.
    form->RTB1->setText(LongText);
    form->CB1_CLICKED(2);
    // For index 3 this expects an enabled button, for the other six a disabled one. After stop,
    // all of them including stop are enabled.
    QCOMPARE(button->state().disabled, index != 3);
    form->CB1_CLICKED(3);
    QVERIFY(!button->state().disabled);
}

// Walks the window through idle, reading, paused, reading, stopped, reading and ended. Busy is set
// only while speech is running, so a pause clears it and the description tells a pause from a
// stop.
void TestKeyboardAndAccessibility::readingStateOnTheWindow() {
    KeyboardForm form(25.0);
    QVERIFY(form.loaded && form.active);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.form.get());
    // The same interface is asked again after each key, so it must report the current state and
    // not one kept from its creation.
    QVERIFY(!window->state().busy);
    QCOMPARE(window->text(QAccessible::Description), QString());

    form->RTB1->setText(LongText);
    form.press(Qt::Key_F5);
    QVERIFY(window->state().busy);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Идёт чтение"));
    form.press(Qt::Key_Space);
    QVERIFY(!window->state().busy);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Чтение на паузе"));
    form.press(Qt::Key_Space);
    QVERIFY(window->state().busy);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Идёт чтение"));
    form.press(Qt::Key_Escape);
    QVERIFY(!window->state().busy);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Чтение остановлено"));

    // Reading starts at the caret, so it is put back to the beginning to have the whole text read
    // to its end.
    form->RTB1->setSelStart(0);
    form.press(Qt::Key_F5);
    QVERIFY(window->state().busy);
    QTRY_VERIFY_WITH_TIMEOUT(form.messages.texts().contains(EndOfText::Message), 60000);
    QVERIFY(!window->state().busy);
    QCOMPARE(window->text(QAccessible::Description), QStringLiteral("Текст дочитан до конца"));
    // The state recorded for the window must agree with the description shown to assistive
    // technology.
    QCOMPARE(MainWindowAccessibility::exposedReadingState(*form.form), ReadingState::Ended);
}

void TestKeyboardAndAccessibility::helpListsEveryKey() {
    KeyboardForm form;
    QVERIFY(form.loaded);
    QFile help(helpFilePath(form.folder.path()));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());

    // Each item with keys has a row of the keys table: the keys, then the menu path ending in its caption.
    int items = 0;
    // A std::function, because the lambda calls itself for submenus and has to refer to itself by
    // name. A failed check inside it leaves only the current call, not the whole test.
    const std::function<void(const QMenu*, const QString&)> check = [&](const QMenu* menu,
                                                                        const QString& path) {
        for (QAction* item : menu->actions()) {
            // The path grows by one separator and caption per level, and accelerator-free trimmed
            // captions are what the help must contain.
            const QString here = path + QStringLiteral(" → ") + item->text().trimmed();
            if (item->menu())
                check(item->menu(), here);
            if (item->shortcut().isEmpty())
                continue;
            ++items;
            const QString keys = item->shortcut().toString(QKeySequence::PortableText);
            // Dropping three characters removes the leading separator: " → A → B" becomes "A → B".
            // The row has no closing tag at its end, so the help may add words after the caption.
            const QString row = QStringLiteral("<tr><td><kbd>%1</kbd></td><td>%2").arg(keys, here.mid(3));
            QVERIFY2(text.contains(row), qPrintable(row));
        }
    };
    for (QAction* menu : form->menuBar()->actions())
        check(menu->menu(), QStringLiteral(" → ") + menu->text().trimmed());
    // Guards against a menu walk that meets no shortcut at all and so checks nothing.
    QVERIFY(items > 0);
    // And the keys that belong to no menu item.
    for (const QAction* keys : {form->findChild<QAction*>(QStringLiteral("stopKeys")),
                                form->findChild<QAction*>(QStringLiteral("pauseKeys")),
                                form->findChild<QAction*>(QStringLiteral("menuKey"))}) {
        // These actions are found by object name, so renaming one gives a null pointer and fails
        // here.
        QVERIFY(keys);
        for (const QKeySequence& sequence : keys->shortcuts()) {
            // The help names Escape and Space in its own way, so these two are translated; other
            // keys use the portable form, which does not depend on the system. Unlike the menu
            // keys, they may stand anywhere in the document.
            const QString name = sequence == QKeySequence(Qt::Key_Escape) ? QStringLiteral("Esc")
                                 : sequence == QKeySequence(Qt::Key_Space)
                                     ? QStringLiteral("пробел")
                                     : sequence.toString(QKeySequence::PortableText);
            QVERIFY2(text.contains(name), qPrintable(name));
        }
    }
}

QTEST_MAIN(TestKeyboardAndAccessibility)
#include "tst_keyboard_and_accessibility.moc"
