// While the main window reads, the chunk being spoken is the view's selection: keys typed into the
// view must leave the text alone, until reading stops or ends. Real key events, the real agent.
#include "document/text_view.h"
#include "reading/end_of_text.h"
#include "reading/reading_chain.h"
#include "support/loaded_form.h"

#include "controls/brisko_cool_button.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

const QString Text =
    QStringLiteral("Первое предложение читается долго, не за миг. Второе предложение. Третье.");
const QString FirstChunk = QStringLiteral("Первое предложение читается долго, не за миг.");

} // namespace

class TestEditingWhileReading : public QObject {
    Q_OBJECT
private slots:
    void keysWhileReading_data();
    void keysWhileReading();
    void editingComesBackAtTheEnd();
};

void TestEditingWhileReading::keysWhileReading_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Escape stops the reading, as the stop command does; Space pauses it. The text stays as it was.
    QTest::addColumn<bool>("stops");

    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
    QTest::newRow("letter") << int(Qt::Key_K) << Qt::KeyboardModifiers() << false;
    QTest::newRow("enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << false;
    QTest::newRow("paste") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("tab character") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestEditingWhileReading::keysWhileReading() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, stops);

    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    LoadedForm form(1.0); // real time: the first sentence takes seconds
    QVERIFY(form.loaded);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
    TextView& view = *form->RTB1;
    view.setText(Text);

    form.click(2);
    QVERIFY(!form->CB1(2)->isEnabled()); // reading
    QCOMPARE(view.SelText(), FirstChunk);
    QTest::keyClick(&view, Qt::Key(key), modifiers);
    QCOMPARE(view.Text(), Text);
    QCOMPARE(form->CB1(2)->isEnabled(), stops);
    QCOMPARE(form->chain().reading(), !stops);
    QCOMPARE(form->chain().paused(), key == Qt::Key_Space);
    if (stops) {
        // Stopped by a key: the caret at the chunk's start, nothing selected, so a space typed then is
        // put there instead of replacing the sentence.
        QCOMPARE(view.SelStart(), 0);
        QCOMPARE(view.SelLength(), 0);
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(view.Text(), QStringLiteral(" ") + Text);
        return;
    }
    QCOMPARE(view.SelText(), FirstChunk);

    form.click(3);
    QVERIFY(form->CB1(2)->isEnabled());
    QTest::keyClick(&view, Qt::Key(key), modifiers);
    QVERIFY2(view.Text() != Text, qPrintable(view.Text()));
}

void TestEditingWhileReading::editingComesBackAtTheEnd() {
    LoadedForm form;
    QVERIFY(form.loaded);
    TextView& view = *form->RTB1;
    view.setText(QStringLiteral("Да."));
    form.click(2);
    QVERIFY(!view.isEditable());
    QVERIFY(form.waitForEndOfText());
    QTRY_VERIFY(form->CB1(2)->isEnabled());
    view.setSelStart(0);
    QTest::keyClick(&view, Qt::Key_N);
    QCOMPARE(view.Text(), QStringLiteral("nДа."));
}

QTEST_MAIN(TestEditingWhileReading)
#include "tst_editing_while_reading.moc"
