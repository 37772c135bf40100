// The look of the text: ApplySavedAppearance with its defaults, and the background-colour and font
// commands on a started main window with scripted dialogs.

#include "dialogs/scripted_dialog_backend.h"
#include "document/text_view.h"
#include "mainwindow/appearance.h"
#include "mainwindow/settings_store.h"
#include "support/loaded_form.h"
#include "support/temporary_config.h"
#include "support/wait_for_text.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// App and Section name the one place in the settings that the tests write with SaveSetting, that
// stored() reads back, and that the window's font and colour commands are expected to write to.
const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");
// Three lines, 58 UTF-16 units with both CRLF pairs: the second line starts at offset 23 and the
// third at 51. The caret positions in the tests below count on these lengths.
const QString Sample = QStringLiteral("Первая строка текста.\r\nВторая, подлиннее, строка.\r\nТретья.");
// The order matters: the lists of expected values in the font tests are matched to these keys by
// index. BackColor is left out because the font command is not what stores it.
const QStringList FontKeys = {"Bold", "FontName", "FontSize", "Italic", "StrikeThru", "Underline", "Color"};

QString stored(const QString& key) {
    return GetSetting(App, Section, key);
}

// Colours carry red in the lowest byte and blue in the highest, so 0x0000FF is red and 0xFF0000 is
// blue. The settings hold the same number in decimal.
struct Look {
    QString fontName;
    int fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool strikeThru = false;
    bool underline = false;
    quint32 colour = 0;

    // Compares all seven members, so a QCOMPARE of two looks fails on a difference in any one of
    // them.
    bool operator==(const Look&) const = default;
};

// QtTest finds this overload through the argument's namespace and prints both looks with it when a
// QCOMPARE fails. It frees the string with delete[], hence qstrdup. ChosenLook comes out as
// "DejaVu Serif 18 bold italic strike underline #0000ff".
char* toString(const Look& look) {
    return qstrdup(qPrintable(QStringLiteral("%1 %2%3%4%5%6 #%7")
                                  .arg(look.fontName)
                                  .arg(look.fontSize)
                                  .arg(look.bold ? " bold" : "", look.italic ? " italic" : "",
                                       look.strikeThru ? " strike" : "", look.underline ? " underline" : "")
                                  .arg(look.colour, 6, 16, QLatin1Char('0'))));
}

// The look of the one character at offset; the selection is left there.
Look lookAt(TextView& view, int offset) {
    view.setSelStart(offset);
    view.setSelLength(1);
    return {view.SelFontName(),   view.SelFontSize(),  view.SelBold(), view.SelItalic(),
            view.SelStrikeThru(), view.SelUnderline(), view.SelColor()};
}

// The first, a middle and the last character all have look.
void compareWholeText(TextView& view, const Look& look) {
    // For Sample the offsets are 0, 29 and 57. The text must not be empty, or the last offset
    // would be -1. Each check moves the selection, so a test has to check the caret before it
    // calls this. A failed QCOMPARE returns from this helper only; the calling test runs on,
    // already marked as failed.
    const int length = view.textLength();
    for (int offset : {0, length / 2, length - 1})
        QCOMPARE(lookAt(view, offset), look);
}

// Gives the whole text one look through the selection and leaves everything selected, so callers
// that care about the caret set it afterwards.
void setWholeLook(TextView& view, const Look& look) {
    view.setSelStart(0);
    view.setSelLength(view.textLength());
    view.setSelBold(look.bold);
    view.setSelFontName(look.fontName);
    view.setSelFontSize(look.fontSize);
    view.setSelItalic(look.italic);
    view.setSelStrikeThru(look.strikeThru);
    view.setSelUnderline(look.underline);
    view.setSelColor(look.colour);
}

// Writes the text as UTF-8, line ends untouched, and returns the path. The file is closed when the
// function returns, before anyone opens it. The name is fixed, so a second call with the same
// folder overwrites the first file.
QString writeText(const QTemporaryDir& dir, const QString& text) {
    const QString path = dir.filePath("text.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
    return path;
}

// The form is given a pointer to dialogs, so dialogs is declared first: it is built before the
// form and destroyed after it.
struct Fixture {
    ScriptedDialogBackend dialogs;
    LoadedForm form{25.0, &dialogs};
    QTemporaryDir files;

    TextView& view() { return *form->RTB1; }
};

// Differs in every member from the look fontCommandConfirmed starts with, so an attribute the
// command failed to apply would show.
const Look ChosenLook{"DejaVu Serif", 18, true, true, true, true, 0x0000FF};

// Turns a look into the answer the scripted font dialog gives. The dialog counts in tenths of a
// point, so size 18 becomes 180, and bold is told twice, as weight 700 and as a flag.
ScriptedDialogBackend::FontChoice choiceOf(const Look& look) {
    ScriptedDialogBackend::FontChoice choice;
    choice.faceName = look.fontName;
    choice.pointSize = look.fontSize * 10;
    choice.weight = look.bold ? 700 : 400;
    choice.boldType = look.bold;
    choice.italic = look.italic;
    choice.strikeOut = look.strikeThru;
    choice.underline = look.underline;
    choice.colour = look.colour;
    return choice;
}

} // namespace

// Lets QtTest carry these types in data table columns and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(std::optional<quint32>)

class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs the slots in the order they are declared. A slot ending in _data fills the table
    // for the test of the same name, which then runs once for each row.
    void applySavedAppearance_data();
    void applySavedAppearance();
    void unusableValueLeavesTheAttribute_data();
    void unusableValueLeavesTheAttribute();

    void fontCommandConfirmed_data();
    void fontCommandConfirmed();
    void fontCommandCancelled();
    void fontCommandFailureKeepsCaret();
    void backgroundColourCommand_data();
    void backgroundColourCommand();

    void blackComesBackAsDefault_data();
    void blackComesBackAsDefault();
};

void TestAppearance::applySavedAppearance_data() {
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<Look>("look");
    QTest::addColumn<quint32>("backColour");

    // What ApplySavedAppearance must fall back on when a setting is missing or unusable; the
    // background's fallback is white.
    const Look defaults{"MS Sans Serif", 14, false, false, false, false, 0xFF0000};
    QTest::newRow("nothing stored") << QVariantMap{} << defaults << quint32(0xFFFFFF);
    // 32768 is 0x008000 and 13421772 is 0xCCCCCC: colours are stored as decimal numbers.
    QTest::newRow("stored look") << QVariantMap{{"Bold", "True"},       {"FontName", "DejaVu Sans Mono"},
                                                {"FontSize", "20"},     {"Italic", "True"},
                                                {"StrikeThru", "True"}, {"Underline", "True"},
                                                {"Color", "32768"},     {"BackColor", "13421772"}}
                                 << Look{"DejaVu Sans Mono", 20, true, true, true, true, 0x008000}
                                 << quint32(0xCCCCCC);
    // A stored zero counts as no value, so black can't be told from a missing colour.
    // blackComesBackAsDefault follows this through the whole window.
    QTest::newRow("zeros") << QVariantMap{{"FontSize", "0"}, {"Color", "0"}, {"BackColor", "0"}} << defaults
                           << quint32(0xFFFFFF);
    QTest::newRow("not numbers") << QVariantMap{{"FontSize", "big"}, {"Color", "red"}, {"BackColor", "&"}}
                                 << defaults << quint32(0xFFFFFF);
    // FontSize goes through a 16-bit integer.
    QTest::newRow("size beyond 16 bits")
        << QVariantMap{{"FontSize", "70000"}} << defaults << quint32(0xFFFFFF);
    // 12.5 lies halfway between 12 and 13 and goes to the even neighbour, 12; rounding half up
    // would give 13.
    QTest::newRow("size rounded to even")
        << QVariantMap{{"FontSize", "12.5"}}
        << Look{"MS Sans Serif", 12, false, false, false, false, 0xFF0000} << quint32(0xFFFFFF);
}

void TestAppearance::applySavedAppearance() {
    QFETCH(QVariantMap, settings);
    QFETCH(Look, look);
    QFETCH(quint32, backColour);

    // The temporary settings have to be in place before the first SaveSetting and stay until the
    // checks are done.
    const TemporaryConfig config;
    for (auto it = settings.begin(); it != settings.end(); ++it)
        SaveSetting(App, Section, it.key(), it.value().toString());
    TextView view;
    view.setText(Sample);
    view.setSelStart(0);
    view.setSelLength(view.textLength());

    ApplySavedAppearance(view, App, Section);

    QCOMPARE(view.BackColor(), backColour);
    compareWholeText(view, look);
}

void TestAppearance::unusableValueLeavesTheAttribute_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("Bold") << "Bold"
                          << "maybe";
    QTest::newRow("Italic") << "Italic"
                            << "";
    QTest::newRow("StrikeThru") << "StrikeThru"
                                << "Да";
    QTest::newRow("Underline") << "Underline"
                               << "1 2";
}

// The Booleans have no default: a value that does not convert leaves what the text had.
void TestAppearance::unusableValueLeavesTheAttribute() {
    QFETCH(QString, key);
    QFETCH(QString, value);

    const TemporaryConfig config;
    SaveSetting(App, Section, key, value);
    TextView view;
    view.setText(Sample);
    // All four flags are on, so a bad value taken as False would switch one off and be noticed.
    const Look before{"DejaVu Sans", 16, true, true, true, true, 0x112233};
    setWholeLook(view, before);
    // The settings other than the one under test repeat the look the text already has. Without
    // them the font name, size and colour would fall back to their defaults, and a change could
    // not be blamed on the bad value alone.
    for (const QString other : {"Bold", "Italic", "StrikeThru", "Underline"})
        if (other != key)
            SaveSetting(App, Section, other, "True");
    SaveSetting(App, Section, "FontName", before.fontName);
    SaveSetting(App, Section, "FontSize", "16");
    SaveSetting(App, Section, "Color", QString::number(before.colour));
    view.setSelStart(0);
    view.setSelLength(view.textLength());

    ApplySavedAppearance(view, App, Section);

    compareWholeText(view, before);
}

void TestAppearance::fontCommandConfirmed_data() {
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");

    // Offset 30 falls inside the second line. The last row selects offsets 5 to 16.
    QTest::newRow("caret at the start") << 0 << 0;
    QTest::newRow("caret inside") << 30 << 0;
    QTest::newRow("caret at the end") << int(Sample.size()) << 0;
    QTest::newRow("a selection") << 5 << 12;
}

void TestAppearance::fontCommandConfirmed() {
    QFETCH(int, selStart);
    QFETCH(int, selLength);

    Fixture fixture;
    QVERIFY(fixture.form.loaded);
    TextView& view = fixture.view();
    view.setText(Sample);
    const Look before{"DejaVu Sans", 15, false, false, false, false, 0x123456};
    setWholeLook(view, before);
    view.setSelStart(selStart);
    view.setSelLength(selLength);
    // The answer has to be queued before the click, since a dialog that finds nothing queued
    // counts as cancelled.
    fixture.dialogs.fonts.push_back(choiceOf(ChosenLook));

    fixture.form.click(6);

    // The dialog starts from the text's look and has the window as its owner.
    QCOMPARE(fixture.dialogs.fontRecords.size(), size_t(1));
    const FontRecord& record = fixture.dialogs.fontRecords[0];
    QCOMPARE(record.logFont.faceName, before.fontName);
    QCOMPARE(record.pointSize, before.fontSize * 10);
    QCOMPARE(record.colors, before.colour);
    QCOMPARE(record.owner, static_cast<QWidget*>(fixture.form.form.get()));

    // A selection is not restored, only its start: 5 with length 12 comes back as a caret at 5.
    // This is checked before compareWholeText, which moves the selection itself.
    QCOMPARE(view.SelStart(), selStart);
    QCOMPARE(view.SelLength(), 0);
    QCOMPARE(view.Text(), Sample);
    compareWholeText(view, ChosenLook);
    const QStringList expected = {"True", "DejaVu Serif", "18", "True", "True", "True", "255"};
    for (int i = 0; i < FontKeys.size(); ++i)
        QCOMPARE(stored(FontKeys[i]), expected[i]);
    QVERIFY(fixture.form.messages.shown.empty());
}

void TestAppearance::fontCommandCancelled() {
    Fixture fixture;
    QVERIFY(fixture.form.loaded);
    TextView& view = fixture.view();
    view.setText(Sample);
    // The flags alternate, so two neighbouring ones stored under each other's keys would be
    // caught.
    const Look before{"DejaVu Sans Mono", 16, true, false, true, false, 0x00FF00};
    setWholeLook(view, before);
    view.setSelStart(9);
    // Nothing is stored beforehand, so the values found at the end can only come from the command.
    for (const QString& key : FontKeys)
        QVERIFY(stored(key).isEmpty());

    fixture.form.click(6); // nothing scripted: the user cancels

    QCOMPARE(fixture.dialogs.calls, QStringList{"font"});
    QCOMPARE(view.SelStart(), 9);
    QCOMPARE(view.SelLength(), 0);
    compareWholeText(view, before);
    // Stored again, all seven, from the look the text has.
    const QStringList expected = {"True", "DejaVu Sans Mono", "16", "False", "True", "False", "65280"};
    for (int i = 0; i < FontKeys.size(); ++i)
        QCOMPARE(stored(FontKeys[i]), expected[i]);
}

void TestAppearance::backgroundColourCommand_data() {
    QTest::addColumn<std::optional<quint32>>("choice");
    QTest::addColumn<quint32>("backColour");

    QTest::newRow("confirmed") << std::optional<quint32>(0x336699) << quint32(0x336699);
    // An empty optional is the user cancelling: the background stays as the test set it.
    QTest::newRow("cancelled") << std::optional<quint32>() << quint32(0xEEDDCC);
}

void TestAppearance::backgroundColourCommand() {
    QFETCH(std::optional<quint32>, choice);
    QFETCH(quint32, backColour);

    Fixture fixture;
    QVERIFY(fixture.form.loaded);
    TextView& view = fixture.view();
    view.setText(Sample);
    view.setBackColor(0xEEDDCC);
    view.setSelStart(4);
    fixture.dialogs.colours.push_back(choice);

    fixture.form.click(5);

    QCOMPARE(fixture.dialogs.colourRecords.size(), size_t(1));
    QCOMPARE(fixture.dialogs.colourRecords[0].rgbResult, quint32(0xEEDDCC));
    QCOMPARE(fixture.dialogs.colourRecords[0].owner, static_cast<QWidget*>(fixture.form.form.get()));
    QCOMPARE(view.BackColor(), backColour);
    // Cancelling stores too: the unchanged 0xEEDDCC is then written as 15654348.
    QCOMPARE(stored("BackColor"), QString::number(backColour));
    QCOMPARE(view.SelStart(), 4);
}

// Three ways for text to reach a view, each of which applies the saved look again: the open
// command, the paste command and a new start of the program.
void TestAppearance::blackComesBackAsDefault_data() {
    QTest::addColumn<QString>("next");
    QTest::newRow("open") << "open";
    QTest::newRow("paste") << "paste";
    QTest::newRow("start") << "start";
}

// Black is stored as 0, which the next ApplySavedAppearance reads as "nothing stored".
void TestAppearance::blackComesBackAsDefault() {
    QFETCH(QString, next);

    Fixture fixture;
    QVERIFY(fixture.form.loaded);
    TextView& view = fixture.view();
    view.setText(Sample);
    Look black = ChosenLook;
    black.colour = 0;
    fixture.dialogs.fonts.push_back(choiceOf(black));
    fixture.dialogs.colours.push_back(0);
    fixture.form.click(6);
    fixture.form.click(5);

    // For this run the text is black on black.
    compareWholeText(view, black);
    QCOMPARE(view.BackColor(), quint32(0));
    QCOMPARE(stored("Color"), QString("0"));
    QCOMPARE(stored("BackColor"), QString("0"));

    const QString path = writeText(fixture.files, Sample);
    TextView* shown = &view;
    // Declared outside the branches because shown may point into this window until the last check.
    std::unique_ptr<Form1> restarted;
    if (next == "open") {
        fixture.dialogs.files.push_back(path);
        fixture.form.click(0);
    } else if (next == "paste") {
        QGuiApplication::clipboard()->setText(Sample);
        fixture.form.click(1);
    } else {
        // A new window loads the file named under Full. It reads the settings the first window has
        // just stored, which is what makes this a restart.
        SaveSetting(App, Section, "Full", path);
        Form1Platform platform;
        platform.messageBox = &fixture.form.messages;
        platform.powerOff = &fixture.form.powerOff;
        platform.agentOptions.output = AgentOptions::Output::Null;
        restarted = std::make_unique<Form1>(platform);
        QVERIFY(restarted->Load());
        // Load can return before the text is in the view, so the checks have to wait for it.
        QVERIFY(waitForText(*restarted));
        shown = restarted->RTB1;
    }

    QCOMPARE(shown->Text(), Sample);
    // Only the colour is lost. Name, size and the four flags were stored as usable values and come
    // back as chosen, while the background turns white by the same rule.
    Look blue = black;
    blue.colour = 0xFF0000;
    compareWholeText(*shown, blue);
    QCOMPARE(shown->BackColor(), quint32(0xFFFFFF));
}

void TestAppearance::fontCommandFailureKeepsCaret() {
    Fixture fixture;
    QVERIFY(fixture.form.loaded);
    TextView& view = fixture.view();
    view.setText(Sample);
    // A face name longer than the font record holds: the dialog object refuses it before any dialog.
    view.setSelStart(0);
    view.setSelLength(view.textLength());
    view.setSelFontName(QStringLiteral("A Family Name Far Longer Than Thirty-One Bytes"));
    // The long name is now on the whole text, and the caret stands at 7, where the command must
    // leave it.
    view.setSelStart(7);

    fixture.form.click(6);

    // The refusal reaches the user as one message, and the empty fontRecords shows that no font
    // dialog was opened.
    QCOMPARE(fixture.form.messages.shown.size(), size_t(1));
    QVERIFY(fixture.dialogs.fontRecords.empty());
    QCOMPARE(view.SelStart(), 7);
    QCOMPARE(view.SelLength(), 0);
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
