/*
 * Checks a text view whose offsets count every line break as two characters, CR and LF, whatever
 * the input held. Tests put text in through setText or a file load, act on the view by property
 * calls or simulated keys, then read back text, selection, formatting and the number of SelChange
 * signals. Refused calls throw a RuntimeError, which a helper turns into a number, so that
 * rejected and accepted values are compared in the same way. File tests go through real files in a
 * temporary folder that is removed when the test function ends.
 */
#include "core/runtime_error.h"
#include "document/cp1251.h"
#include "document/text_file.h"
#include "document/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Most offset tables below are counted in this text: the CRs stand at 2, 6 and 8, the LFs at 3, 7
// and 9, and "ef" starts at 10. Any change to it shifts the expected numbers of those tables.
const QString sample = QStringLiteral("ab\r\ncd\r\n\r\nef");

// Gives 0 when the step finishes without an error, so 0 can stand for "accepted" in a comparison.
// Exceptions of other types are not caught here and pass on to the caller.
int errorNumber(const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

// The name is fixed, so a second call with the same folder overwrites the first file. The local
// QFile closes and flushes when the function returns, so the caller can read the path at once.
QString writeBytes(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QFile file(path);
    // QVERIFY returns from the calling function without a value, so it cannot be used in a
    // function that returns a path; qFatal ends the run instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A file that cannot be opened gives an empty array, which makes a comparison with non-empty
// expected bytes fail.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data is not a test of its own:
// it runs first and fills a table, and the slot of the same name then runs once for each row. The
// views are locals of the test functions, so no state passes from one row to the next.
class TextViewTest : public QObject {
    Q_OBJECT

private slots:
    void showOnTop_data();
    void showOnTop();
    void lineBreaks_data();
    void lineBreaks();
    void caretOffsets_data();
    void caretOffsets();
    void selectionOffsets_data();
    void selectionOffsets();
    void negativeOffsetsAreRefused();
    void textBetween_data();
    void textBetween();
    void indexOf_data();
    void indexOf();
    void find_data();
    void find();
    void findSelectsTheHit();
    void selChangeOncePerRealChange_data();
    void selChangeOncePerRealChange();
    void booleanForms_data();
    void booleanForms();
    void fontAndColours();
    void setFocus_data();
    void setFocus();
    void notEditable_data();
    void notEditable();
    void notEditableStillMovesAndSelects();
    void loadFile_data();
    void loadFile();
    void loadFailureKeepsTheView_data();
    void loadFailureKeepsTheView();
    void binaryJunkLoads();
    void newTextKeepsTheFormatAtTheCaret();
    void saveFile();
    void saveFailure();
};

void TextViewTest::lineBreaks_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");

    // QTest stores a plain string literal as a QString, so it fits a QString column without a
    // cast.
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\r\nb";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\r\nb";
    // Only CR followed by LF is one break. In the other order the LF ends one line and the CR ends
    // another, so four characters of input become six.
    QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                         << "a\r\n\r\nb";
    // The breaks here are CR LF, LF, CR, CR and LF: five in all, each coming back as CR LF, with
    // the blank lines kept.
    QTest::newRow("mixed, blank lines") << "a\r\n\nb\r\rc\n"
                                        << "a\r\n\r\nb\r\n\r\nc\r\n";
    QTest::newRow("only a break") << "\r\n"
                                  << "\r\n";
    QTest::newRow("empty") << ""
                           << "";
    // U+2029 ends a paragraph and is read as a break, while U+2028 in the next row stays as an
    // ordinary character of its line.
    QTest::newRow("paragraph separator") << QString::fromUtf8("a\u2029b") << "a\r\nb";
    QTest::newRow("line separator stays in the line")
        << QString::fromUtf8("a\u2028b") << QString::fromUtf8("a\u2028b");
    QTest::newRow("no-break space kept") << QString::fromUtf8("a\u00A0b") << QString::fromUtf8("a\u00A0b");
}

void TextViewTest::lineBreaks() {
    QFETCH(QString, input);
    QFETCH(QString, text);
    TextView view;
    view.setText(input);
    QCOMPARE(view.Text(), text);
    // The length is compared with the size of the normalised text, so each break counts as two
    // even where the input had one character: "a\nb" has length 4.
    QCOMPARE(view.textLength(), text.size());
    QCOMPARE(view.SelStart(), 0);
    QCOMPARE(view.SelLength(), 0);
}

void TextViewTest::caretOffsets_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("selStart");

    // sample: a b CR LF c d CR LF CR LF e f, 12 characters.
    QTest::newRow("start") << 0 << 0;
    QTest::newRow("end of first line (CR)") << 2 << 2;
    // The caret cannot stand between CR and LF. Offset 3 goes back to the CR at 2, and likewise 9
    // goes back to 8 on the blank line.
    QTest::newRow("between CR and LF") << 3 << 2;
    QTest::newRow("start of second line") << 4 << 4;
    QTest::newRow("blank line") << 8 << 8;
    QTest::newRow("LF of the blank line") << 9 << 8;
    QTest::newRow("start of the last line") << 10 << 10;
    QTest::newRow("end") << 12 << 12;
    // Offsets beyond the text are clipped to its length of 12 rather than refused; only negative
    // ones raise an error.
    QTest::newRow("past the end") << 13 << 12;
    QTest::newRow("inside the first line") << 1 << 1;
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << 12;
}

void TextViewTest::caretOffsets() {
    QFETCH(int, offset);
    QFETCH(int, selStart);
    TextView view;
    view.setText(sample);
    // A selection is made first so that the checks below show that setSelStart drops it, even when
    // the caret ends up at 0 where the selection began.
    view.setSelLength(5);
    view.setSelStart(offset);
    QCOMPARE(view.SelStart(), selStart);
    QCOMPARE(view.SelLength(), 0);
    QCOMPARE(view.SelText(), QString());
}

void TextViewTest::selectionOffsets_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("selText");

    QTest::newRow("within a line") << 0 << 2 << 2 << "ab";
    QTest::newRow("through the break") << 1 << 3 << 3 << "b\r\n";
    // The end is 1 + 2 = 3, between CR and LF, so it moves back to 2. One character stays
    // selected, and SelLength reports 1 rather than the 2 asked for.
    QTest::newRow("ending between CR and LF") << 1 << 2 << 1 << "b";
    QTest::newRow("across lines") << 1 << 5 << 5 << "b\r\ncd";
    QTest::newRow("clipped at the end") << 10 << 5 << 2 << "ef";
    QTest::newRow("whole text") << 0 << 12 << 12 << sample;
    // Start plus length would overflow an int here. The selection has to stop at the end of the
    // text, which leaves 12 - 4 = 8 characters.
    QTest::newRow("huge length") << 4 << std::numeric_limits<int>::max() << 8 << "cd\r\n\r\nef";
    QTest::newRow("nothing") << 4 << 0 << 0 << "";
}

void TextViewTest::selectionOffsets() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, selLength);
    QFETCH(QString, selText);
    TextView view;
    view.setText(sample);
    view.setSelStart(start);
    view.setSelLength(length);
    QCOMPARE(view.SelStart(), start);
    QCOMPARE(view.SelLength(), selLength);
    QCOMPARE(view.SelText(), selText);
}

void TextViewTest::negativeOffsetsAreRefused() {
    TextView view;
    view.setText(sample);
    view.setSelStart(4);
    view.setSelLength(2);
    QCOMPARE(errorNumber([&] { view.setSelStart(-1); }), int(RuntimeError::InvalidPropertyValue));
    QCOMPARE(errorNumber([&] { view.setSelLength(-1); }), int(RuntimeError::InvalidPropertyValue));
    // A refused value leaves both caret and selection as they were: 4 and 2 from the valid calls
    // above.
    QCOMPARE(view.SelStart(), 4);
    QCOMPARE(view.SelLength(), 2);
}

void TextViewTest::textBetween_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");

    QTest::newRow("first line") << 0 << 2 << "ab";
    QTest::newRow("a whole break") << 2 << 4 << "\r\n";
    // Unlike the caret, this range may cut a break in half. From 3 to 6 it starts with the bare
    // LF, and from 0 to 3 in the next row it ends with the bare CR.
    QTest::newRow("from the LF") << 3 << 6 << "\ncd";
    QTest::newRow("up to the LF") << 0 << 3 << "ab\r";
    QTest::newRow("LF to CR") << 3 << 8 << "\ncd\r\n";
    QTest::newRow("only a LF") << 9 << 10 << "\n";
    QTest::newRow("all") << 0 << 12 << sample;
    QTest::newRow("clipped") << 10 << 100 << "ef";
    // A negative start counts as 0, so -5 to 1 gives the one character at 0. A reversed range, or
    // one wholly past the end, gives an empty string and no error.
    QTest::newRow("negative from") << -5 << 1 << "a";
    QTest::newRow("reversed") << 5 << 4 << "";
    QTest::newRow("past the end") << 20 << 30 << "";
}

void TextViewTest::textBetween() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    TextView view;
    view.setText(sample);
    QCOMPARE(view.textBetween(from, to), text);
}

void TextViewTest::indexOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("c");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("index");

    // The second line is long enough to be read in part rather than copied whole.
    const QString longLine = QString(1000, QLatin1Char('x')) + QStringLiteral("\r\n") +
                             QString(70000, QLatin1Char('y')) + QStringLiteral(".");
    QTest::newRow("CR") << sample << QChar('\r') << 0 << 2;
    QTest::newRow("LF") << sample << QChar('\n') << 0 << 3;
    QTest::newRow("CR from its own offset") << sample << QChar('\r') << 2 << 2;
    QTest::newRow("LF from between CR and LF") << sample << QChar('\n') << 3 << 3;
    // The search starts at the LF at 3, so the CR at 2 is already behind it and the next one is at
    // 6.
    QTest::newRow("CR from between CR and LF") << sample << QChar('\r') << 3 << 6;
    QTest::newRow("letter after breaks") << sample << QChar('e') << 0 << 10;
    QTest::newRow("last character") << sample << QChar('f') << 11 << 11;
    QTest::newRow("absent") << sample << QChar('.') << 0 << -1;
    QTest::newRow("behind from") << sample << QChar('a') << 1 << -1;
    QTest::newRow("from past the end") << sample << QChar('a') << 50 << -1;
    QTest::newRow("negative from") << sample << QChar('a') << -3 << 0;
    // The x's fill 0 to 999, the break takes 1000 and 1001, and the y's run from 1002 to 71001,
    // which puts the full stop at 71002.
    QTest::newRow("beyond several windows") << longLine << QChar('.') << 0 << 71002;
    QTest::newRow("LF after the first window") << longLine << QChar('\n') << 10 << 1001;
}

void TextViewTest::indexOf() {
    QFETCH(QString, text);
    QFETCH(QChar, c);
    QFETCH(int, from);
    QFETCH(int, index);
    TextView view;
    view.setText(text);
    QCOMPARE(view.indexOf(c, from), index);
}

void TextViewTest::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("hit");

    const QString cyrillic = QStringLiteral("Мама мыла РАМУ.\r\nЁлка и ёж");
    QTest::newRow("Cyrillic, other case") << cyrillic << QStringLiteral("раму") << 0 << 10;
    QTest::newRow("Cyrillic capitals found by lower case") << cyrillic << QStringLiteral("мАМА") << 0 << 0;
    // The first Ё, at 17, is followed by л, so the search has to go on to the pair at 24.
    QTest::newRow("Ё and ё") << cyrillic << QStringLiteral("ЁЖ") << 0 << 24;
    QTest::newRow("Latin") << QStringLiteral("One TWO three") << QStringLiteral("two") << 0 << 4;
    QTest::newRow("from after a hit") << QStringLiteral("ab ab") << QStringLiteral("AB") << 1 << 3;
    // The search text holds its break as CR LF, the same form that Text() gives. The hit runs from
    // У at 13 over the break at 15 and 16 to Ё at 17.
    QTest::newRow("across a break") << cyrillic << QStringLiteral("у.\r\nё") << 0 << 13;
    QTest::newRow("inside a word") << QStringLiteral("Вокалибрум") << QStringLiteral("либ") << 0 << 4;
    // The "ab" at 4 begins like the search text, but the text ends before a third letter, so there
    // is no hit.
    QTest::newRow("not past the end") << QStringLiteral("abc ab") << QStringLiteral("abc") << 1 << -1;
    QTest::newRow("start past the end") << QStringLiteral("abc") << QStringLiteral("a") << 10 << -1;
    QTest::newRow("empty search text") << QStringLiteral("abc") << QString() << 0 << -1;
    QTest::newRow("absent") << cyrillic << QStringLiteral("папа") << 0 << -1;

    // Hits that straddle the edge of the first search window.
    const QString edge = QString(8190, QLatin1Char('x'));
    QTest::newRow("across a window edge")
        << edge + QStringLiteral("Слово") << QStringLiteral("слово") << 0 << 8190;
    // One x fewer puts a at 8189 and b at 8190, so the CR falls on 8191 and the LF on 8192.
    QTest::newRow("break on a window edge")
        << edge.left(8189) + QStringLiteral("ab\r\ncd") << QStringLiteral("B\r\nC") << 0 << 8190;
}

void TextViewTest::find() {
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, hit);
    TextView view;
    view.setText(text);
    QCOMPARE(view.Find(what, start), hit);
    if (hit >= 0) {
        QCOMPARE(view.SelStart(), hit);
        QCOMPARE(view.SelLength(), what.size());
        // The selected text keeps the case it has in the view, so it can differ from the search
        // text in case but in nothing else.
        QCOMPARE(view.SelText().compare(what, Qt::CaseInsensitive), 0);
    } else {
        // A miss leaves the caret at 0, where setText put it, with nothing selected.
        QCOMPARE(view.SelStart(), 0);
        QCOMPARE(view.SelLength(), 0);
    }
}

void TextViewTest::findSelectsTheHit() {
    TextView view;
    view.setText(QStringLiteral("один два\r\nтри два"));
    QSignalSpy changes(&view, &TextView::SelChange);
    // The search from 6 starts inside the first "два", which stands at 5, so the hit is the one on
    // the second line, at 14.
    QCOMPARE(view.Find(QStringLiteral("ДВА"), 6), 14);
    QCOMPARE(view.SelText(), QStringLiteral("два"));
    // Moving to the hit and selecting it must reach listeners as one change, not as a caret move
    // followed by a selection.
    QCOMPARE(changes.count(), 1);
}

void TextViewTest::selChangeOncePerRealChange_data() {
    QTest::addColumn<std::function<void(TextView&)>>("action");
    QTest::addColumn<int>("count");

    using Action = std::function<void(TextView&)>;
    // The lambda is wrapped in Action because QTest checks the stored type against the column
    // type, and a lambda has a type of its own. The counts assume the caret at 2 that the test
    // sets beforehand.
    QTest::newRow("setSelStart") << Action([](TextView& v) { v.setSelStart(4); }) << 1;
    QTest::newRow("setSelStart to the same place") << Action([](TextView& v) { v.setSelStart(2); }) << 0;
    // Selecting three characters is one change, and dropping the selection is another, though
    // SelStart is 2 throughout.
    QTest::newRow("setSelStart collapsing a selection")
        << Action([](TextView& v) { v.setSelLength(3), v.setSelStart(2); }) << 2;
    // Offset 3 goes back to 2, where the caret already is, so nothing is signalled.
    QTest::newRow("setSelStart on the LF (same place)") << Action([](TextView& v) { v.setSelStart(3); }) << 0;
    QTest::newRow("setSelLength") << Action([](TextView& v) { v.setSelLength(3); }) << 1;
    QTest::newRow("setSelLength 0, nothing selected") << Action([](TextView& v) { v.setSelLength(0); }) << 0;
    // The move to 0 gives one signal. The new text gives the second, although the caret stays at
    // 0: replacing the text counts as a change in itself.
    QTest::newRow("setText, caret already at 0")
        << Action([](TextView& v) { v.setSelStart(0), v.setText(QStringLiteral("x")); }) << 2;
    QTest::newRow("setText with the caret elsewhere") << Action([](TextView& v) { v.setText("xyz"); }) << 1;
    QTest::newRow("Find hit") << Action([](TextView& v) { v.Find(QStringLiteral("CD"), 0); }) << 1;
    QTest::newRow("Find miss") << Action([](TextView& v) { v.Find(QStringLiteral("zz"), 0); }) << 0;
    QTest::newRow("refused value") << Action([](TextView& v) { errorNumber([&] { v.setSelStart(-1); }); })
                                   << 0;
    QTest::newRow("attribute change") << Action([](TextView& v) { v.setSelBold(true); }) << 0;
    QTest::newRow("typing") << Action([](TextView& v) { QTest::keyClicks(&v, QStringLiteral("uv")); }) << 2;
    QTest::newRow("shift+right") << Action([](TextView& v) {
        QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);
    }) << 1;
}

void TextViewTest::selChangeOncePerRealChange() {
    QFETCH(std::function<void(TextView&)>, action);
    QFETCH(int, count);
    TextView view;
    view.setText(sample);
    view.setSelStart(2);
    // The spy is connected after the text and caret are set, so it counts only what the action
    // causes.
    QSignalSpy changes(&view, &TextView::SelChange);
    action(view);
    QCOMPARE(changes.count(), count);
}

void TextViewTest::booleanForms_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("fails");

    QTest::newRow("true") << QVariant(true) << true << false;
    QTest::newRow("false") << QVariant(false) << false << false;
    QTest::newRow("\"True\"") << QVariant(QStringLiteral("True")) << true << false;
    QTest::newRow("\"False\"") << QVariant(QStringLiteral("False")) << false << false;
    QTest::newRow("\"TRUE\"") << QVariant(QStringLiteral("TRUE")) << true << false;
    QTest::newRow("\"false\"") << QVariant(QStringLiteral("false")) << false << false;
    QTest::newRow("-1") << QVariant(-1) << true << false;
    QTest::newRow("0") << QVariant(0) << false << false;
    QTest::newRow("\"1\"") << QVariant(QStringLiteral("1")) << true << false;
    // Text that is neither a boolean word nor a number is refused, and so are the empty text and
    // the missing value below. In these rows the result column only fixes the starting state,
    // which is its opposite.
    QTest::newRow("\"x\"") << QVariant(QStringLiteral("x")) << false << true;
    QTest::newRow("empty text") << QVariant(QString()) << false << true;
    QTest::newRow("no value") << QVariant() << false << true;
}

void TextViewTest::booleanForms() {
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(bool, fails);

    using Setter = void (TextView::*)(const QVariant&);
    using Getter = bool (TextView::*)() const;
    // All four attributes have setters and getters of the same shape, so pointers to members let
    // one loop apply each row to every attribute, each time on a new view.
    const std::pair<Setter, Getter> attributes[] = {
        {&TextView::setSelBold, &TextView::SelBold},
        {&TextView::setSelItalic, &TextView::SelItalic},
        {&TextView::setSelStrikeThru, &TextView::SelStrikeThru},
        {&TextView::setSelUnderline, &TextView::SelUnderline},
    };
    for (const auto& [set, get] : attributes) {
        TextView view;
        view.setText(QStringLiteral("abc def"));
        view.setSelStart(4);
        view.setSelLength(3);
        // Start from the opposite, so that a setter that does nothing is caught.
        (view.*set)(!result);
        const int number = errorNumber([&] { (view.*set)(value); });
        QCOMPARE(number, fails ? int(RuntimeError::TypeMismatch) : 0);
        // A refused value must leave the attribute alone. For "x" it was first set to true, the
        // setter raises TypeMismatch, and the getter still gives true.
        QCOMPARE((view.*get)(), !fails ? result : !result);
        // Only the selection changed.
        view.setSelStart(0);
        view.setSelLength(3);
        QCOMPARE((view.*get)(), false);
    }
}

void TextViewTest::fontAndColours() {
    TextView view;
    view.setText(QStringLiteral("abc def"));
    view.setSelStart(4);
    view.setSelLength(3);
    view.setSelFontName(QStringLiteral("Serif Test Face"));
    view.setSelFontSize(17);
    view.setSelColor(0x00336699);
    view.setBackColor(0x00102030);
    QCOMPARE(view.SelFontName(), QStringLiteral("Serif Test Face"));
    QCOMPARE(view.SelFontSize(), 17);
    QCOMPARE(view.SelColor(), quint32(0x00336699));
    // The lowest byte of the number is red and the third is blue: 0x00102030 gives red 0x30, green
    // 0x20 and blue 0x10.
    QCOMPARE(view.palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10));
    QCOMPARE(view.BackColor(), quint32(0x00102030));

    QCOMPARE(errorNumber([&] { view.setSelFontSize(0); }), int(RuntimeError::InvalidPropertyValue));
    QCOMPARE(errorNumber([&] { view.setSelFontSize(-3); }), int(RuntimeError::InvalidPropertyValue));
    QCOMPARE(view.SelFontSize(), 17);

    // The attributes belong to the selected characters only.
    view.setSelStart(0);
    view.setSelLength(3);
    QVERIFY(view.SelFontName() != QStringLiteral("Serif Test Face"));
    QVERIFY(view.SelColor() != quint32(0x00336699));

    // 0x80000000 plus an index names a system colour; other values above 0x00FFFFFF are refused.
    view.setBackColor(0x80000005);
    // This number names the system's window background, so the view takes the application's own
    // Base colour instead of a fixed one.
    QCOMPARE(view.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QCOMPARE(errorNumber([&] { view.setBackColor(0x01000000); }), int(RuntimeError::InvalidPropertyValue));
    // The high bit alone is not enough: an index such as 0xFF, which names no system colour, is
    // refused too.
    QCOMPARE(errorNumber([&] { view.setSelColor(0x800000FF); }), int(RuntimeError::InvalidPropertyValue));
}

void TextViewTest::setFocus_data() {
    QTest::addColumn<QString>("active"); // the window active when SetFocus is called
    QTest::addColumn<bool>("activates");

    QTest::newRow("the view's window") << "view" << true;
    // The find dialog, say: the view's window comes to the front.
    QTest::newRow("another window of the program") << "ours" << true;
    // A window that is not one of the program's widgets stands for another program's.
    QTest::newRow("another program's window") << "foreign" << false;
}

void TextViewTest::setFocus() {
    QFETCH(QString, active);
    QFETCH(bool, activates);

    QWidget window;
    // Both children are declared after their parent, so they are destroyed before it and the
    // window does not delete them a second time.
    QLineEdit other(&window);
    TextView view(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus starts on the other field, so the check on focusWidget below can pass only if SetFocus
    // moved it.
    other.setFocus();
    QWidget ours;
    QWindow foreign;
    if (active == "view") {
        window.activateWindow();
        // The window system activates windows asynchronously, so the test waits for the state
        // instead of checking it once.
        QTRY_VERIFY(window.isActiveWindow());
    } else if (active == "ours") {
        ours.show();
        ours.activateWindow();
        QTRY_VERIFY(ours.isActiveWindow());
    } else {
        foreign.show();
        foreign.requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), &foreign);
    }
    QWindow* const focusWindow = QGuiApplication::focusWindow();

    view.SetFocus();
    // The view becomes the focus widget of its window in every case. Whether it has the keyboard
    // now also depends on the window being active, which is checked separately.
    QCOMPARE(window.focusWidget(), &view);
    if (activates) {
        QTRY_VERIFY(view.hasFocus());
        QVERIFY(window.isActiveWindow());
        return;
    }
    // An activation would have been delivered with these events.
    QCoreApplication::processEvents();
    // The focus must still be where it was before the call: SetFocus does not take it from a
    // window that is not a widget of the program.
    QCOMPARE(QGuiApplication::focusWindow(), focusWindow);
    QVERIFY(!window.isActiveWindow());
    QVERIFY(!view.hasFocus());
    // Back in the window, the user types into the view.
    window.activateWindow();
    QTRY_VERIFY(view.hasFocus());
}

void TextViewTest::notEditable_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("letter") << int(Qt::Key_A) << Qt::KeyboardModifiers();
    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
    QTest::newRow("delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
    QTest::newRow("paste") << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("cut") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("undo") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

// As while reading: the chunk is the selection, and no key replaces it.
void TextViewTest::notEditable() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    // The clipboard, the typed character and the selection give paste, undo and cut something to
    // work on. Without them those keys would change nothing even in an editable view, and the test
    // would prove nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));
    TextView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(QStringLiteral("Первое предложение. Второе."));
    // An edit to undo.
    view.setSelStart(view.textLength());
    QTest::keyClick(&view, Qt::Key_Exclam);
    const QString text = view.Text();
    QCOMPARE(text, QStringLiteral("Первое предложение. Второе.!"));
    view.setSelStart(0);
    // The first sentence with its full stop is 19 characters long.
    view.setSelLength(19);
    QSignalSpy selChange(&view, &TextView::SelChange);

    view.setEditable(false);
    QVERIFY(!view.isEditable());
    QTest::keyClick(&view, Qt::Key(key), modifiers);
    QCOMPARE(view.Text(), text);
    QCOMPARE(view.SelStart(), 0);
    QCOMPARE(view.SelLength(), 19);
    // Neither switching editing off nor the ignored key may signal a change.
    QCOMPARE(selChange.size(), 0);

    view.setEditable(true);
    QVERIFY(view.isEditable());
    // The same key must now change the text, which shows that it was really blocked before. For
    // the undo row this also means that the undo history outlives the time without editing.
    QTest::keyClick(&view, Qt::Key(key), modifiers);
    QVERIFY2(view.Text() != text, qPrintable(view.Text()));
}

void TextViewTest::notEditableStillMovesAndSelects() {
    TextView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(QStringLiteral("Первое предложение. Второе."));
    view.setEditable(false);
    QSignalSpy selChange(&view, &TextView::SelChange);

    // The program selects as before.
    view.setSelStart(20);
    view.setSelLength(6);
    QCOMPARE(view.SelText(), QStringLiteral("Второе"));
    QCOMPARE(selChange.size(), 2);

    // The caret keys move and select.
    QTest::keyClick(&view, Qt::Key_Home);
    QCOMPARE(view.SelStart(), 0);
    QCOMPARE(view.SelLength(), 0);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view.SelText(), QStringLiteral("Пе"));
    // Two signals came from the program's calls, one from Home and one from each of the two
    // Shift+Right presses.
    QCOMPARE(selChange.size(), 5);

    // The selection still copies.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Пе"));

    // Editing comes back with the same caret, and no SelChange of its own.
    view.setEditable(true);
    QCOMPARE(view.SelText(), QStringLiteral("Пе"));
    QCOMPARE(selChange.size(), 5);
    // Without Shift the key types a small Latin b, which replaces the two selected letters.
    QTest::keyClick(&view, Qt::Key_B);
    QCOMPARE(view.Text(), QStringLiteral("bрвое предложение. Второе."));
}

void TextViewTest::loadFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << "one\r\ntwo\r\n" << false;
    QTest::newRow("LF") << QByteArray("one\ntwo\n") << "one\r\ntwo\r\n" << false;
    QTest::newRow("CR") << QByteArray("one\rtwo") << "one\r\ntwo" << false;
    // These bytes do not form valid UTF-8, so they are read as Windows-1251. Pure ASCII, as in the
    // rows above, also reports false.
    QTest::newRow("Windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет" << false;
    // The letter after the escape is z because a hex digit, such as b, would be read as part of
    // the escape.
    QTest::newRow("Windows-1251 no-break space")
        << QByteArray("a\xa0z") << QString::fromUtf8("a\u00A0z") << false;
    QTest::newRow("UTF-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\r\n") << "При\r\n" << true;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf\xd0\x94\xd0\xb0") << "Да" << true;
    QTest::newRow("BOM, ASCII after it") << QByteArray("\xef\xbb\xbfok") << "ok" << true;
    // A character cut off by the end of the file does not rule out UTF-8: the complete П is kept
    // and the lone lead byte becomes U+FFFD.
    QTest::newRow("UTF-8 cut in a character") << QByteArray("\xd0\x9f\xd0") << "П\uFFFD" << true;
    // One invalid sequence decides for the whole file. The first bytes are not UTF-8, so the valid
    // pair at the end is read as two Windows-1251 letters, Р and џ, and not as П.
    QTest::newRow("Windows-1251 with a UTF-8 pair")
        << QByteArray("\xcf\xf0\xe8 \xd0\x9f") << "При Рџ" << false;
    QTest::newRow("empty") << QByteArray() << "" << false;
    QTest::newRow("byte 0x98") << QByteArray("\x98") << QString(QChar(0x98)) << false;
    // The length is given explicitly, since a constructor that looks for the terminating NUL would
    // stop after the a.
    QTest::newRow("NUL bytes") << QByteArray("a\0b\0\0c", 6) << QString::fromUtf16(u"a\0b\0\0c", 6) << false;
}

void TextViewTest::loadFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, utf8);
    QTemporaryDir dir;
    TextView view;
    view.setText(QStringLiteral("previous"));
    view.setSelStart(3);
    QSignalSpy changes(&view, &TextView::SelChange);
    loadTextFile(view, writeBytes(dir, bytes), 1);
    QCOMPARE(view.Text(), text);
    QCOMPARE(view.loadedAsUtf8(), utf8);
    QCOMPARE(view.SelStart(), 0);
    // A load moves the caret from 3 to 0 and replaces the text, and both together are one change.
    QCOMPARE(changes.count(), 1);
}

void TextViewTest::loadFailureKeepsTheView_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");

    QTest::newRow("missing") << "missing.txt" << int(RuntimeError::FileNotFound);
    // Loading from a folder that does not exist reports the file as not found, whereas saving
    // there gives PathFileAccess.
    QTest::newRow("missing folder") << "no/such.txt" << int(RuntimeError::FileNotFound);
    QTest::newRow("empty path") << "" << int(RuntimeError::FileNotFound);
    QTest::newRow("a folder") << "folder" << int(RuntimeError::PathFileAccess);
    QTest::newRow("larger than the limit") << "large.txt" << int(RuntimeError::PathFileAccess);
}

void TextViewTest::loadFailureKeepsTheView() {
    QFETCH(QString, name);
    QFETCH(int, number);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile large(dir.filePath(QStringLiteral("large.txt")));
    // One byte over the limit is enough to be refused. The resize sets the size without writing
    // the content, so the test stays fast.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(MaxTextFileSize + 1)); // sparse
    large.close();
    TextView view;
    view.setText(QStringLiteral("kept\r\ntext"));
    view.setSelStart(2);
    QSignalSpy changes(&view, &TextView::SelChange);
    // For an empty name filePath would give the temporary folder itself, which is the "a folder"
    // case, so an empty path is passed instead.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    QCOMPARE(errorNumber([&] { loadTextFile(view, path, 1); }), number);
    QCOMPARE(view.Text(), QStringLiteral("kept\r\ntext"));
    QCOMPARE(view.SelStart(), 2);
    QCOMPARE(changes.count(), 0);
}

void TextViewTest::binaryJunkLoads() {
    QByteArray junk(64 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (char& byte : junk)
        byte = char(random.bounded(256));
    // The NUL in front rules out a byte order mark and gives the indexOf check at the end its
    // answer of 0.
    junk[0] = '\0';
    QTemporaryDir dir;
    TextView view;
    view.resize(400, 300);
    view.show();
    loadTextFile(view, writeBytes(dir, junk), 1);
    // Grabbing renders the widget, so the junk also has to pass through layout and painting.
    QVERIFY(!view.grab().isNull());
    QCOMPARE(view.textLength(), view.Text().size());
    // Nothing but the line breaks changed: every byte comes back on saving.
    QByteArray normalised = junk;
    // The order matters: pairs are folded to LF first, then lone CRs, and only then is each LF
    // widened. Replacing CRs first would turn each pair into two breaks.
    normalised.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QCOMPARE(cp1251Encode(view.Text()), normalised);
    QCOMPARE(view.indexOf(QChar(0), 0), 0);
}

void TextViewTest::newTextKeepsTheFormatAtTheCaret() {
    // The program applies the stored look to a loaded text, then may replace it with its DOS conversion.
    TextView view;
    view.setText(QStringLiteral("abc\r\ndef"));
    view.setSelLength(view.textLength());
    view.setSelBold(true);
    view.setSelFontSize(21);
    view.setSelStart(0);
    view.setText(QStringLiteral("xyz\r\nuvw"));
    // The second line of the new text starts at 5, after three letters and the break, so this
    // shows that the format reaches beyond the first line.
    view.setSelStart(5);
    view.setSelLength(2);
    QVERIFY(view.SelBold());
    QCOMPARE(view.SelFontSize(), 21);
}

void TextViewTest::saveFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    TextView view;
    view.setText(QString::fromUtf8("Ёж\nŁ €\u00A0中😀\r"));
    saveTextFile(view, path, 1);
    // Characters that Windows-1251 lacks become one question mark each, and so does the emoji,
    // although it takes two units in a QString. The euro sign is 0x88 there and the no-break space
    // 0xA0.
    QCOMPARE(readBytes(path), QByteArray("\xa8\xe6\r\n? \x88\xa0??\r\n"));

    saveTextFileUtf8(view, path);
    // The bytes are exactly the encoded text, so no byte order mark is written. Loading the file
    // again below must recognise UTF-8 without one.
    QCOMPARE(readBytes(path), view.Text().toUtf8());
    TextView reread;
    loadTextFile(reread, path, 1);
    QCOMPARE(reread.Text(), view.Text());

    // Every byte of Windows-1251 survives a load and a save.
    QByteArray all;
    // CR and LF are left out because a load turns each lone one into CR LF, so the saved bytes
    // would differ.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.append(char(b));
    // The input goes to text.txt and the save to saved.txt, so the comparison reads what was
    // written and not the input.
    loadTextFile(view, writeBytes(dir, all), 1);
    QVERIFY(!view.loadedAsUtf8());
    saveTextFile(view, path, 1);
    QCOMPARE(readBytes(path), all);
}

void TextViewTest::saveFailure() {
    QTemporaryDir dir;
    TextView view;
    view.setText(QStringLiteral("x"));
    QCOMPARE(errorNumber([&] { saveTextFile(view, dir.filePath(QStringLiteral("no/such.txt")), 1); }),
             int(RuntimeError::PathFileAccess));
    QCOMPARE(errorNumber([&] { saveTextFileUtf8(view, dir.path()); }), int(RuntimeError::PathFileAccess));
    // The failed save onto the folder's own path must leave the folder in place.
    QVERIFY(QFileInfo(dir.path()).isDir());
}

// The line that holds the offset goes on top, as when the caret is moved up to it from below: also a
// line that a long paragraph wraps onto.
void TextViewTest::showOnTop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QString lines;
    for (int i = 0; i < 2000; ++i)
        lines += QStringLiteral("Строка %1\r\n").arg(i);
    const QString paragraph = QStringLiteral("слово ").repeated(400);
    QTest::newRow("a line in the middle")
        << lines << int(lines.indexOf(QStringLiteral("Строка 1000")) + 1000 + 3);
    QTest::newRow("the first line") << lines << 2;
    // The first 2000 characters end right after "Строка 175", so the paragraph continues that
    // line. It is 6 * 400 = 2400 characters long, and the offset lies 1500 into it. The lines
    // after it leave room to scroll it to the top.
    QTest::newRow("a wrapped paragraph's later line")
        << lines.left(2000) + paragraph + QStringLiteral("\r\n") + lines << 2000 + 1500;
}

void TextViewTest::showOnTop() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    // The view gets its size and is shown before the text, so both views wrap and scroll alike and
    // their scroll bar values can be compared.
    const auto shown = [&](TextView& view) {
        view.resize(400, 300);
        view.show();
        view.setText(text);
    };
    TextView expected;
    shown(expected);
    // From the end of the text, moving the caret up to the offset scrolls only until its line
    // appears at the top edge. That scroll position is the reference for showOnTop.
    expected.setSelStart(expected.textLength());
    expected.setSelStart(offset);
    TextView view;
    shown(view);
    view.showOnTop(offset);
    QCOMPARE(view.verticalScrollBar()->value(), expected.verticalScrollBar()->value());
    view.setSelStart(offset);
    // With the line already on top, placing the caret there must not scroll the view again.
    QCOMPARE(view.verticalScrollBar()->value(), expected.verticalScrollBar()->value());
}

// Supplies a main that creates a QApplication, which the widgets, the clipboard and the palette
// need.
QTEST_MAIN(TextViewTest)
#include "tst_text_view.moc"
