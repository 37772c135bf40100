// CdlgEx against a scripted backend: what goes into each dialog's record and what comes back.

#include "core/runtime_error.h"
#include "dialogs/cdlg_ex.h"
#include "dialogs/scripted_dialog_backend.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

const QChar nul(u'\0');

// QString counts embedded NULs in its size, so comparing against these runs checks the length of a
// buffer as well as its content.
QString nuls(int count) {
    return QString(count, nul);
}

// The RuntimeError number that step throws, or 0 when it throws none.
int errorNumberOf(const std::function<void()>& step) {
    // Other exception types are not caught and would end the test.
    try {
        step();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

// Each test scripts the answers in a ScriptedDialogBackend, lets CdlgEx run its dialogs, and then
// compares the records the backend kept with the properties CdlgEx shows afterwards. Answers are
// used up in order; once none are left, or the next is std::nullopt, the dialog counts as
// cancelled. A record is kept for a cancelled dialog too, so tests that only look at the input
// need no answers.
class TestCdlgEx : public QObject {
    Q_OBJECT

private slots:
    void fileNameFitsTheBuffer_data();
    void fileNameFitsTheBuffer();
    void filterBecomesNulSeparatedList_data();
    void filterBecomesNulSeparatedList();
    void fileRecordTakesTheProperties_data();
    void fileRecordTakesTheProperties();
    void confirmedFileCarriesOverToTheNextDialog();
    void chosenPathIsTakenWhole_data();
    void chosenPathIsTakenWhole();

    void cancelChangesOnlyLastResult_data();
    void cancelChangesOnlyLastResult();

    void colourDialogStartsWithWhiteCustomColours();

    void fontHeightFromTheOwnersResolution_data();
    void fontHeightFromTheOwnersResolution();
    void fontSizeBeyondTheRecordFails_data();
    void fontSizeBeyondTheRecordFails();
    void fontNameFitsTheFaceName_data();
    void fontNameFitsTheFaceName();
    void fontRecordTakesTheProperties_data();
    void fontRecordTakesTheProperties();
    void confirmedFontIsReadBack_data();
    void confirmedFontIsReadBack();

    void actionRunsItsOperation_data();
    void actionRunsItsOperation();
    void iconSizeKeepsToSixteenOrThirtyTwo_data();
    void iconSizeKeepsToSixteenOrThirtyTwo();
    void folderDialogReturnsThroughInitDir();
    void ownerThatIsGoneIsNoOwner();
};

void TestCdlgEx::fileNameFitsTheBuffer_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    // One place is needed for the closing NUL, so the longest name that fits is one character
    // shorter than the buffer.
    const int size = CdlgEx::FileBufferSize;
    QTest::newRow("empty") << 0 << true;
    QTest::newRow("over 254 characters") << 300 << true;
    QTest::newRow("one less than the buffer") << size - 1 << true;
    QTest::newRow("as long as the buffer") << size << false;
    QTest::newRow("longer") << size + 100 << false;
}

void TestCdlgEx::fileNameFitsTheBuffer() {
    QFETCH(int, length);
    QFETCH(bool, fits);
    ScriptedDialogBackend backend;
    backend.files = {QStringLiteral("/earlier/choice.txt")};
    CdlgEx dialog(backend);
    // Confirmed on purpose: LastResult becomes 1, a value that a refused call must leave alone and
    // that a cancel would set to 0.
    dialog.ShowOpen(); // LastResult 1
    const QString name(length, u'ж');
    dialog.setFileName(name);

    // Both passes share one dialog. The only scripted answer is used up, so a name that fits ends
    // in a cancel and is still there for the ShowSave pass.
    for (const bool save : {false, true}) {
        const int error = errorNumberOf([&] { save ? dialog.ShowSave() : dialog.ShowOpen(); });
        if (fits) {
            QCOMPARE(error, 0);
            // The name is followed by NULs up to exactly FileBufferSize characters, so the record
            // has the full buffer whatever the name's length.
            QCOMPARE(backend.fileRecords.back().file, name + nuls(CdlgEx::FileBufferSize - length));
            QCOMPARE(backend.fileRecords.back().maxFile, CdlgEx::FileBufferSize);
        } else {
            QCOMPARE(error, int(RuntimeError::InvalidCall));
            // The length is checked before the backend is called, in both passes.
            QCOMPARE(backend.fileRecords.size(), size_t(1)); // no dialog after the first
            QCOMPARE(dialog.LastResult(), 1);
            QCOMPARE(dialog.FileName(), name);
        }
    }
}

void TestCdlgEx::filterBecomesNulSeparatedList_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // Two NULs close the list, even when it has no entries.
    QTest::newRow("empty") << QString() << nuls(2);
    QTest::newRow("pairs") << QStringLiteral("Тексты|*.txt;*.doc|Все|*.*")
                           << QStringLiteral("Тексты") + nul + "*.txt;*.doc" + nul + "Все" + nul + "*.*" +
                                  nuls(2);
    // The trailing bar becomes a NUL like the others and is followed by the closing two, which
    // makes three.
    QTest::newRow("trailing bar") << QStringLiteral("Тексты|*.txt|")
                                  << QStringLiteral("Тексты") + nul + "*.txt" + nuls(3);
}

void TestCdlgEx::filterBecomesNulSeparatedList() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    dialog.setFilter(filter);
    dialog.ShowOpen();
    QCOMPARE(backend.fileRecords.back().filter, expected);
}

// An empty InitDir is replaced by the program's folder in the record. Of the flags, some bits are
// taken out before the backend sees them.
void TestCdlgEx::fileRecordTakesTheProperties_data() {
    QTest::addColumn<qint32>("flags");
    QTest::addColumn<quint32>("recordFlags");
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<QString>("recordDir");
    const QString programFolder = QCoreApplication::applicationDirPath();
    QTest::newRow("first use") << 0 << 0u << QString() << programFolder;
    QTest::newRow("hook bit") << 0x20 << 0u << QStringLiteral("/home/читатель")
                              << QStringLiteral("/home/читатель");
    // 0x10E9 loses 0xE0, that is the bits 0x20, 0x40 and 0x80, and 0x1009 remains.
    QTest::newRow("hook and template bits among others") << 0x10E9 << 0x1009u << QString() << programFolder;
}

void TestCdlgEx::fileRecordTakesTheProperties() {
    QFETCH(qint32, flags);
    QFETCH(quint32, recordFlags);
    QFETCH(QString, initDir);
    QFETCH(QString, recordDir);
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    dialog.setFlags(flags);
    dialog.setInitDir(initDir);
    dialog.setDefaultExt(QStringLiteral("txt"));
    dialog.setFilterIndex(2);
    dialog.setDialogTitle(QStringLiteral("Открыть"));
    dialog.ShowOpen();
    const OpenFileRecord& record = backend.fileRecords.back();
    QCOMPARE(record.flags, recordFlags);
    QCOMPARE(record.initialDir, recordDir);
    QCOMPARE(record.defaultExt, QStringLiteral("txt"));
    QCOMPARE(record.filterIndex, 2);
    QCOMPARE(record.title, QStringLiteral("Открыть"));
    // The title buffer goes in blank at its full size; it is there for the dialog to fill.
    QCOMPARE(record.fileTitle, nuls(CdlgEx::FileBufferSize));
    QCOMPARE(record.maxFileTitle, CdlgEx::FileBufferSize);
    QCOMPARE(dialog.InitDir(), initDir); // the program's folder is not written back
}

void TestCdlgEx::confirmedFileCarriesOverToTheNextDialog() {
    ScriptedDialogBackend backend;
    const QString path = QStringLiteral("/home/читатель/книги/Война и мир.txt");
    // One confirmed choice, then a cancel.
    backend.files = {path, std::nullopt};
    CdlgEx dialog(backend);
    dialog.setFilterIndex(3);

    dialog.ShowOpen();
    QCOMPARE(dialog.LastResult(), 1);
    QCOMPARE(dialog.FileName(), path);
    // The title is the last part of the chosen path.
    QCOMPARE(dialog.FileTitle(), QStringLiteral("Война и мир.txt"));

    dialog.ShowOpen(); // cancelled
    // The path chosen before is offered as the next dialog's starting name. The NUL in the
    // comparison proves that the name ends there.
    QVERIFY(backend.fileRecords.back().file.startsWith(path + nul));
    QCOMPARE(dialog.LastResult(), 0);
    QCOMPARE(dialog.FileName(), path);
    QCOMPARE(dialog.FileTitle(), QStringLiteral("Война и мир.txt"));
    QCOMPARE(dialog.FilterIndex(), 3);
}

void TestCdlgEx::chosenPathIsTakenWhole_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    QTest::newRow("over 254 characters") << 300 << true;
    QTest::newRow("one less than the buffer") << CdlgEx::FileBufferSize - 1 << true;
    QTest::newRow("as long as the buffer") << CdlgEx::FileBufferSize << false;
}

void TestCdlgEx::chosenPathIsTakenWhole() {
    QFETCH(int, length);
    QFETCH(bool, fits);
    const QString before = QStringLiteral("/earlier/choice.txt");
    const QString title = QStringLiteral("книга.txt");
    // Built to an exact length: two slashes and the title's 9 characters are taken off, so for 300
    // the folder name gets 289 letters.
    const QString path =
        QStringLiteral("/") + QString(length - 2 - title.size(), u'п') + QStringLiteral("/") + title;
    QCOMPARE(path.size(), length);

    // A fresh backend and dialog for each pass, because the first pass changes FileName and
    // LastResult.
    for (const bool save : {false, true}) {
        ScriptedDialogBackend backend;
        backend.files = {before, path};
        CdlgEx dialog(backend);
        dialog.ShowOpen();
        // Stays empty when nothing is thrown, which the branch for a fitting path relies on.
        // errorNumberOf would not do here, since the message is checked as well.
        QString description;
        try {
            save ? dialog.ShowSave() : dialog.ShowOpen();
        } catch (const RuntimeError& error) {
            QCOMPARE(error.number(), int(RuntimeError::InvalidCall));
            description = error.description();
        }
        if (fits) {
            QCOMPARE(description, QString());
            QCOMPARE(dialog.LastResult(), 1);
            QCOMPARE(dialog.FileName(), path);
            QCOMPARE(dialog.FileTitle(), title);
        } else {
            // Not a silent cancel: the error names the path that did not fit.
            QVERIFY2(description.contains(path), qPrintable(description.left(100)));
            // Unlike a name refused before the dialog opens, which leaves LastResult as it was, a
            // choice that cannot be taken sets it to 0. The earlier name and title stay.
            QCOMPARE(dialog.LastResult(), 0);
            QCOMPARE(dialog.FileName(), before);
            QCOMPARE(dialog.FileTitle(), QStringLiteral("choice.txt"));
        }
    }
}

void TestCdlgEx::cancelChangesOnlyLastResult_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("cancelError");
    for (const char* operation : {"open", "save", "colour", "font", "printer"}) {
        QTest::addRow("%s", operation) << QString::fromLatin1(operation) << false;
        QTest::addRow("%s with CancelError", operation) << QString::fromLatin1(operation) << true;
    }
}

void TestCdlgEx::cancelChangesOnlyLastResult() {
    QFETCH(QString, operation);
    QFETCH(bool, cancelError);
    ScriptedDialogBackend backend;
    // Used up by the first ShowColor, so the "colour" operation below finds no answer and is
    // cancelled like the others.
    backend.colours = {0x123456};
    CdlgEx dialog(backend);
    dialog.ShowColor(); // LastResult 1
    dialog.setCancelError(cancelError);
    // Set after the confirmed colour dialog, which has itself written RGBResult. The values differ
    // from one another and from that colour, so an overwritten property shows.
    dialog.setFileName(QStringLiteral("/before.txt"));
    dialog.setFileTitle(QStringLiteral("before.txt"));
    dialog.setFontName(QStringLiteral("Liberation Serif"));
    dialog.setFontSize(13);
    dialog.setBold(true);
    dialog.setUnderline(true);
    dialog.setRGBResult(0x00ABCDEF);

    const std::map<QString, std::function<void()>> operations = {
        {"open",
         [&] {
             dialog.ShowOpen();
         }},
        {"save",
         [&] {
             dialog.ShowSave();
         }},
        {"colour",
         [&] {
             dialog.ShowColor();
         }},
        {"font",
         [&] {
             dialog.ShowFont();
         }},
        {"printer",
         [&] {
             dialog.ShowPrinter();
         }},
    };
    // at() throws for a name missing from the map, so a misspelt row cannot pass unnoticed.
    const int error = errorNumberOf(operations.at(operation));

    // CancelError decides only whether a cancel throws; LastResult and the other properties must
    // come out the same either way.
    QCOMPARE(error, cancelError ? int(CdlgEx::CancelSelected) : 0);
    QCOMPARE(dialog.LastResult(), 0);
    QCOMPARE(dialog.FileName(), QStringLiteral("/before.txt"));
    QCOMPARE(dialog.FileTitle(), QStringLiteral("before.txt"));
    QCOMPARE(dialog.FontName(), QStringLiteral("Liberation Serif"));
    QCOMPARE(dialog.FontSize(), 13);
    QCOMPARE(dialog.Bold(), true);
    QCOMPARE(dialog.Italic(), false);
    QCOMPARE(dialog.Underline(), true);
    QCOMPARE(dialog.StrikeThru(), false);
    QCOMPARE(dialog.RGBResult(), 0x00ABCDEFu);
}

void TestCdlgEx::colourDialogStartsWithWhiteCustomColours() {
    ScriptedDialogBackend backend;
    backend.colours = {0x00112233, 0x00445566};
    CdlgEx dialog(backend);
    dialog.setRGBResult(0x00336699);
    dialog.setFlags(0xFF);

    dialog.ShowColor();
    QCOMPARE(backend.colourRecords.back().rgbResult, 0x00336699u);
    // Of the flags 0xFF only the low four bits reach the record.
    QCOMPARE(backend.colourRecords.back().flags, 0xFu);
    QCOMPARE(dialog.RGBResult(), 0x00112233u);
    QCOMPARE(dialog.LastResult(), 1);

    // The backend left the chosen colour among the custom colours; the next dialog must not see it.
    dialog.ShowColor();
    for (const quint32 custom : backend.colourRecords.back().customColors)
        QCOMPARE(custom, 0xFFFFFFFFu);
    // The first choice became RGBResult and is therefore the second dialog's starting colour.
    QCOMPARE(backend.colourRecords.back().rgbResult, 0x00112233u);
    QCOMPARE(dialog.RGBResult(), 0x00445566u);
}

// The height is points * dpi / 72, rounded to the nearest whole number: 8 * 96 / 72 = 10.67 gives
// 11, and 10 * 96 / 72 = 13.33 gives 13.
void TestCdlgEx::fontHeightFromTheOwnersResolution_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("height");
    QTest::newRow("8 at 96") << 8 << 96 << 11;
    QTest::newRow("10 at 96") << 10 << 96 << 13;
    QTest::newRow("12 at 96") << 12 << 96 << 16;
    QTest::newRow("14 at 96") << 14 << 96 << 19;
    QTest::newRow("0 at 96") << 0 << 96 << 0;
    // At 108 dots per inch every odd size falls on a half, which goes to the even neighbour.
    QTest::newRow("1 at 108: 1.5") << 1 << 108 << 2;
    // 3 * 108 / 72 = 4.5 goes down to 4, whereas 1.5 above goes up to 2; rounding halves upwards
    // would give 5 here.
    QTest::newRow("3 at 108: 4.5") << 3 << 108 << 4;
    QTest::newRow("9 at 108: 13.5") << 9 << 108 << 14;
    QTest::newRow("11 at 108: 16.5") << 11 << 108 << 16;
    QTest::newRow("12 at 120") << 12 << 120 << 20;
}

void TestCdlgEx::fontHeightFromTheOwnersResolution() {
    QFETCH(int, points);
    QFETCH(int, dpi);
    QFETCH(int, height);
    ScriptedDialogBackend backend;
    backend.dpi = dpi;
    QWidget owner;
    CdlgEx dialog(backend);
    dialog.setHOwner(&owner);
    dialog.setFontSize(points);
    dialog.ShowFont();
    // The resolution is asked for once, and for the owner's own screen.
    QCOMPARE(backend.dpiOwners, std::vector<QWidget*>{&owner});
    QCOMPARE(backend.fontRecords.back().logFont.height, height);
    // The record holds the size in tenths of a point.
    QCOMPARE(backend.fontRecords.back().pointSize, points * 10);
}

void TestCdlgEx::fontSizeBeyondTheRecordFails_data() {
    QTest::addColumn<qint32>("points");
    // The smallest size whose tenths overflow: 214748365 * 10 = 2147483650, three more than a
    // 32-bit integer holds. At 96 dpi the height, 286331153, would still fit.
    QTest::newRow("tenths overflow") << qint32(214748365);
    QTest::newRow("negative tenths overflow") << qint32(-214748365);
    // Here the height is too large as well: at 96 dpi it is a third more than the largest 32-bit
    // integer.
    QTest::newRow("height overflows") << std::numeric_limits<qint32>::max();
}

void TestCdlgEx::fontSizeBeyondTheRecordFails() {
    QFETCH(qint32, points);
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    dialog.setFontSize(points);
    try {
        dialog.ShowFont();
        QFAIL("no error");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), int(RuntimeError::Overflow));
        QVERIFY(error.description().startsWith(QStringLiteral("Переполнение")));
    }
    // The overflow is found before the backend is handed a record, and the size that was set stays
    // readable.
    QVERIFY(backend.fontRecords.empty());
    QCOMPARE(dialog.FontSize(), points);
}

// The face name has room for 31 bytes in Windows-1251 and a closing NUL. The length is counted in
// those bytes, not in UTF-8 bytes and not in QString characters.
void TestCdlgEx::fontNameFitsTheFaceName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("31 Latin") << QString(31, u'a') << true;
    QTest::newRow("32 Latin") << QString(32, u'a') << false;
    // One byte each in Windows-1251, two in UTF-8.
    QTest::newRow("31 Cyrillic") << QString(31, u'ш') << true;
    QTest::newRow("32 Cyrillic") << QString(32, u'ш') << false;
    // Characters outside the code page count as the one "?" byte they become.
    QTest::newRow("30 and a CJK character") << QString(30, u'a') + QChar(0x4E2D) << true;
    // This character is a surrogate pair, so the QString is 32 long, yet the pair becomes a single
    // "?" and the count is 31 bytes. A check on size() would refuse it.
    QTest::newRow("30 and a character outside the BMP")
        << QString(30, u'a') + QString::fromUcs4(U"\U0001D11E") << true;
    QTest::newRow("31 and a character outside the BMP")
        << QString(31, u'a') + QString::fromUcs4(U"\U0001D11E") << false;
}

void TestCdlgEx::fontNameFitsTheFaceName() {
    QFETCH(QString, name);
    QFETCH(bool, fits);
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    dialog.setFontName(name);
    const int error = errorNumberOf([&] { dialog.ShowFont(); });
    if (fits) {
        QCOMPARE(error, 0);
        // The encoding serves only to measure: the record gets the name itself, with no "?" put
        // in.
        QCOMPARE(backend.fontRecords.back().logFont.faceName, name);
    } else {
        QCOMPARE(error, int(CdlgEx::SubscriptOutOfRange));
        QVERIFY(backend.dpiOwners.empty()); // before the owner's screen was asked
        QVERIFY(backend.fontRecords.empty());
        QCOMPARE(dialog.FontName(), name);
    }
}

void TestCdlgEx::fontRecordTakesTheProperties_data() {
    QTest::addColumn<bool>("styles");
    QTest::addColumn<qint32>("flags");
    QTest::newRow("plain") << false << 0;
    // With every bit set, a flag taken over from the property would show in the record.
    QTest::newRow("every style, every flag") << true << qint32(0xFFFFFFFF);
}

void TestCdlgEx::fontRecordTakesTheProperties() {
    QFETCH(bool, styles);
    QFETCH(qint32, flags);
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    dialog.setFlags(flags);
    dialog.setBold(styles);
    dialog.setItalic(styles);
    dialog.setUnderline(styles);
    dialog.setStrikeThru(styles);
    dialog.setRGBResult(0x00FF0000);
    dialog.ShowFont();
    const FontRecord& record = backend.fontRecords.back();
    // The same value is expected for no flags and for all of them: the font dialog does not take
    // its flags from the Flags property.
    QCOMPARE(record.flags, 0x141u);
    // Without bold the weight is 0, not the 400 of a normal face.
    QCOMPARE(record.logFont.weight, styles ? 700 : 0);
    QCOMPARE(record.logFont.italic, quint8(styles));
    QCOMPARE(record.logFont.underline, quint8(styles));
    QCOMPARE(record.logFont.strikeOut, quint8(styles));
    QCOMPARE(record.logFont.charSet, quint8(0));
    QCOMPARE(record.colors, 0x00FF0000u);
    QCOMPARE(record.fontType, 0x2000u);
}

// LastResult is not a plain yes here. When the face name is read back it is that name's length, 12
// for "DejaVu Serif" and 11 for "DejaVu Sans"; when the name cannot be read it is 1.
void TestCdlgEx::confirmedFontIsReadBack_data() {
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("boldType");
    QTest::addColumn<QString>("realFace");
    QTest::addColumn<bool>("fontCreationFails");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<int>("lastResult");
    const QString chosen = QStringLiteral("DejaVu Serif");
    QTest::newRow("12 points") << 120 << 400 << false << QString() << false << 12 << false << chosen << 12;
    // Tenths of a point are divided as whole numbers: 105 gives 10, and 99 gives 9 and is not
    // rounded up to 10.
    QTest::newRow("10.5 points drop the half")
        << 105 << 400 << false << QString() << false << 10 << false << chosen << 12;
    QTest::newRow("9.9 points") << 99 << 400 << false << QString() << false << 9 << false << chosen << 12;
    // Bold follows the font type the dialog reports, not the weight; this row and the next set the
    // two against each other.
    QTest::newRow("bold weight without the bold report")
        << 120 << 700 << false << QString() << false << 12 << false << chosen << 12;
    QTest::newRow("bold report with a normal weight")
        << 120 << 400 << true << QString() << false << 12 << true << chosen << 12;
    // The name comes from the font that was really made, which may differ from the one picked in
    // the dialog.
    QTest::newRow("face of the font really made")
        << 120 << 400 << false << QStringLiteral("DejaVu Sans") << false << 12 << false
        << QStringLiteral("DejaVu Sans") << 11;
    // Only the name depends on making the font: FontName keeps its old value, while size, styles
    // and colour are still taken over.
    QTest::newRow("font cannot be made")
        << 120 << 400 << false << QString() << true << 12 << false << QStringLiteral("Старый") << 1;
    // 32 characters, one more than the face name can hold, so the old name stays as well.
    QTest::newRow("face longer than the face name")
        << 120 << 400 << false << QString(32, u'x') << false << 12 << false << QStringLiteral("Старый") << 1;
}

void TestCdlgEx::confirmedFontIsReadBack() {
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QFETCH(bool, boldType);
    QFETCH(QString, realFace);
    QFETCH(bool, fontCreationFails);
    QFETCH(int, fontSize);
    QFETCH(bool, bold);
    QFETCH(QString, fontName);
    QFETCH(int, lastResult);
    ScriptedDialogBackend backend;
    ScriptedDialogBackend::FontChoice choice;
    choice.faceName = QStringLiteral("DejaVu Serif");
    choice.pointSize = pointSize;
    choice.weight = weight;
    choice.boldType = boldType;
    choice.italic = true;
    choice.strikeOut = true;
    choice.colour = 0x000080FF;
    backend.fonts = {choice};
    backend.realFace = realFace;
    backend.fontCreationFails = fontCreationFails;
    CdlgEx dialog(backend);
    dialog.setFontName(QStringLiteral("Старый"));
    // The choice does not set underline, so a true here proves that a confirmed dialog also clears
    // a style.
    dialog.setUnderline(true);

    dialog.ShowFont();
    QCOMPARE(dialog.FontSize(), fontSize);
    QCOMPARE(dialog.Bold(), bold);
    QCOMPARE(dialog.FontName(), fontName);
    QCOMPARE(dialog.LastResult(), lastResult);
    QCOMPARE(dialog.Italic(), true);
    QCOMPARE(dialog.StrikeThru(), true);
    QCOMPARE(dialog.Underline(), false);
    QCOMPARE(dialog.RGBResult(), 0x000080FFu);
}

// The rows fall into groups: 0, 11, 15 and -1 do nothing and leave LastResult at 1; help and about
// show something and leave it too; the other actions end with 0. Of these, 5, 9, 10 and 12 to 14
// reach no dialog of the backend.
void TestCdlgEx::actionRunsItsOperation_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("dialogShown");
    QTest::addColumn<int>("lastResult");
    // Before each action a confirmed colour dialog has left LastResult at 1.
    QTest::newRow("0") << 0 << QString() << 1;
    QTest::newRow("1 open") << 1 << "open" << 0;
    QTest::newRow("2 save") << 2 << "save" << 0;
    QTest::newRow("3 colour") << 3 << "colour" << 0;
    QTest::newRow("4 font") << 4 << "font" << 0;
    QTest::newRow("5 printer") << 5 << QString() << 0;
    QTest::newRow("6 help") << 6 << "help" << 1;
    QTest::newRow("7 about") << 7 << "about" << 1;
    QTest::newRow("8 folder") << 8 << "folder" << 0;
    QTest::newRow("9 format") << 9 << QString() << 0;
    QTest::newRow("10 icon") << 10 << QString() << 0;
    QTest::newRow("11") << 11 << QString() << 1;
    QTest::newRow("12 restart") << 12 << QString() << 0;
    QTest::newRow("13 run") << 13 << QString() << 0;
    QTest::newRow("14 shut down") << 14 << QString() << 0;
    QTest::newRow("15") << 15 << QString() << 1;
    QTest::newRow("-1") << -1 << QString() << 1;
}

void TestCdlgEx::actionRunsItsOperation() {
    QFETCH(int, action);
    QFETCH(QString, dialogShown);
    QFETCH(int, lastResult);
    ScriptedDialogBackend backend;
    // One colour only, so action 3 meets an empty script and ends as a cancel.
    backend.colours = {0x00FFFFFF};
    CdlgEx dialog(backend);
    dialog.ShowColor();
    // The preparing colour dialog was recorded as a call too and must not count towards the
    // action.
    backend.calls.clear();

    dialog.setAction(action);
    QCOMPARE(backend.calls, dialogShown.isEmpty() ? QStringList() : QStringList{dialogShown});
    QCOMPARE(dialog.LastResult(), lastResult);
}

// 16 is kept; the other sizes tried read back as 32, which is also the value before any is set.
void TestCdlgEx::iconSizeKeepsToSixteenOrThirtyTwo_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("reads");
    QTest::newRow("16") << 16 << 16;
    QTest::newRow("32") << 32 << 32;
    QTest::newRow("24") << 24 << 32;
    QTest::newRow("0") << 0 << 32;
}

void TestCdlgEx::iconSizeKeepsToSixteenOrThirtyTwo() {
    QFETCH(int, set);
    QFETCH(int, reads);
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    QCOMPARE(dialog.IconSize(), 32);
    dialog.setIconSize(set);
    QCOMPARE(dialog.IconSize(), reads);
}

void TestCdlgEx::folderDialogReturnsThroughInitDir() {
    ScriptedDialogBackend backend;
    backend.folders = {QStringLiteral("/home/читатель/книги"), std::nullopt};
    CdlgEx dialog(backend);
    dialog.setInitDir(QStringLiteral("/home/читатель"));
    dialog.ShowFolder();
    // InitDir is both the starting folder and the place where the answer comes back, so a
    // confirmed choice replaces what the caller had set.
    QCOMPARE(dialog.InitDir(), QStringLiteral("/home/читатель/книги"));
    QCOMPARE(dialog.LastResult(), 1);
    dialog.ShowFolder();
    // A cancel leaves the folder from the earlier choice in place; only LastResult tells the two
    // outcomes apart.
    QCOMPARE(dialog.InitDir(), QStringLiteral("/home/читатель/книги"));
    QCOMPARE(dialog.LastResult(), 0);
}

void TestCdlgEx::ownerThatIsGoneIsNoOwner() {
    ScriptedDialogBackend backend;
    CdlgEx dialog(backend);
    // Made on the heap so that it can be destroyed while the dialog object still refers to it.
    auto* owner = new QWidget;
    dialog.setHOwner(owner);
    dialog.ShowColor();
    QCOMPARE(backend.colourRecords.back().owner, owner);
    delete owner;
    dialog.ShowColor();
    // The owner has to be held in a way that notices its destruction; a plain pointer would still
    // carry the old address into the record.
    QCOMPARE(backend.colourRecords.back().owner, nullptr);
}

// The tests create QWidget objects, which need a QApplication, so the GUI-less main of the core
// tests would not do.
QTEST_MAIN(TestCdlgEx)
#include "tst_cdlg_ex.moc"
