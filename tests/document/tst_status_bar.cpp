#include "document/status_bar.h"
#include "document/text_view.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    void lineCount_data();
    void lineCount();
    void refreshSetsAllFourCaptions();
    void selChangeMovesOnlyTheCaretField();
    void captionsOfALargeTextFit();
    void fieldsForAssistiveTechnology_data();
    void fieldsForAssistiveTechnology();
};

void TestStatusBar::lineCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("one line") << QString("один") << 1;
    // The view makes every lone LF or CR a line break of its own, read back as CR LF.
    QTest::newRow("lone LF") << QString("один\nдва") << 2;
    QTest::newRow("lone CR") << QString("один\rдва") << 2;
    QTest::newRow("trailing CR LF") << QString("один\r\nдва\r\n") << 3;
    QTest::newRow("only CR LF") << QString("\r\n") << 2;
    // Shift+Enter's line separator stays inside its line.
    QTest::newRow("line separator") << QString("один\u2028два") << 1;
    QTest::newRow("blank lines") << QString("a\r\n\r\n\r\nb") << 4;
}

void TestStatusBar::lineCount() {
    QFETCH(QString, text);
    QFETCH(int, lines);

    TextView view;
    StatusBar bar(view);
    view.setText(text);
    bar.RefreshStatus("f.txt", "WIN");

    QCOMPARE(bar.Label1(0)->text(), " All Lines - " + QString::number(lines));
    // The count is taken without the whole text; it must still be the pieces of Text at CR LF.
    const QString whole = view.Text();
    QCOMPARE(lines, whole.isEmpty() ? 0 : int(whole.split("\r\n").size()));
}

void TestStatusBar::refreshSetsAllFourCaptions() {
    TextView view;
    StatusBar bar(view);

    bar.RefreshStatus(QString(), "WIN");
    QCOMPARE(bar.Label1(0)->text(), QString(" All Lines - 0"));
    QCOMPARE(bar.Label1(1)->text(), QString(" Sel 0"));
    QCOMPARE(bar.Label1(2)->text(), QString());
    QCOMPARE(bar.Label1(3)->text(), QString("WIN"));

    view.setText("первая\r\nвторая");
    view.setSelStart(9);
    bar.RefreshStatus("/home/u/книга.txt", "DOS");
    QCOMPARE(bar.Label1(0)->text(), QString(" All Lines - 2"));
    QCOMPARE(bar.Label1(1)->text(), QString(" Sel 9"));
    QCOMPARE(bar.Label1(2)->text(), QString("/home/u/книга.txt"));
    QCOMPARE(bar.Label1(3)->text(), QString("DOS"));

    // A paste replaces whatever label and tag were there.
    bar.RefreshStatus("Clipboard", "WIN");
    QCOMPARE(bar.Label1(2)->text(), QString("Clipboard"));
    QCOMPARE(bar.Label1(3)->text(), QString("WIN"));
}

void TestStatusBar::selChangeMovesOnlyTheCaretField() {
    TextView view;
    StatusBar bar(view);
    connect(&view, &TextView::SelChange, &bar, &StatusBar::onSelChange);
    view.setText("abc");
    bar.RefreshStatus("a.txt", "WIN");

    // Changed by another way than open or paste: the line count waits for the next refresh.
    view.setText("a\r\nb\r\nc");
    view.setSelStart(7);
    QCOMPARE(bar.Label1(1)->text(), QString(" Sel 7"));
    QCOMPARE(bar.Label1(0)->text(), QString(" All Lines - 1"));
    QCOMPARE(bar.Label1(2)->text(), QString("a.txt"));

    view.setSelStart(3);
    view.setSelLength(2);
    QCOMPARE(bar.Label1(1)->text(), QString(" Sel 3"));
}

void TestStatusBar::captionsOfALargeTextFit() {
    TextView view;
    StatusBar bar(view);

    // A 10 MB text of empty lines: five million line breaks, caret at its end.
    const QList<QPair<int, QString>> widest = {{0, " All Lines - 5000001"}, {1, " Sel 10000000"}};
    for (const auto& [index, caption] : widest) {
        const QLabel* label = bar.Label1(index);
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(caption) <= label->contentsRect().width(),
                 qPrintable(caption));
    }
}

void TestStatusBar::fieldsForAssistiveTechnology_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("Label1(0)") << 0 << " All Lines - 2"
                               << "Число строк";
    QTest::newRow("Label1(1)") << 1 << " Sel 9"
                               << "Положение курсора";
    QTest::newRow("Label1(2)") << 2 << "/home/u/книга.txt"
                               << "Путь к файлу";
    QTest::newRow("Label1(3)") << 3 << "DOS"
                               << "Кодировка";
}

void TestStatusBar::fieldsForAssistiveTechnology() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, description);

    TextView view;
    StatusBar bar(view);
    view.setText("первая\r\nвторая");
    view.setSelStart(9);
    bar.RefreshStatus("/home/u/книга.txt", "DOS");

    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&bar);
    QCOMPARE(panel->role(), QAccessible::StatusBar);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Строка состояния"));
    QCOMPARE(panel->childCount(), 4);

    // A field is a label whose name is what it shows now.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(bar.Label1(index));
    QCOMPARE(field->role(), QAccessible::StaticText);
    QCOMPARE(field->text(QAccessible::Name), name);
    QVERIFY2(field->text(QAccessible::Description).startsWith(description),
             qPrintable(field->text(QAccessible::Description)));
    QCOMPARE(field->parent()->object(), &bar);
}

QTEST_MAIN(TestStatusBar)
#include "tst_status_bar.moc"
