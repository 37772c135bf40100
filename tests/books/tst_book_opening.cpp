// Books through the open command and the reopening at startup of a real main window: the text the view
// shows (and the reading takes), the format in the status bar, and refused books changing nothing.

#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/settings_store.h"
#include "platform/keyboard_layout.h"
#include "support/book_fixtures.h"
#include "support/loaded_form.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The settings live under this name as both organization and application; the tests read and write
// them under the same section as the program.
const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// The title "Сказка" stands only in the description, so finding it in the view or in the reading
// would show that the description leaked into the text.
QByteArray fb2Book() {
    return cp1251Encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FictionBook "
        "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><description><title-info><book-title>Сказка"
        "</book-title></title-info></description><body><title><p>Глава первая</p></title><section><p>Жил-был "
        "кот. Он любил молоко.</p><p>Однажды кот ушёл.</p></section></body></FictionBook>"));
}
// The view gives its line ends as \r\n, so the expected text is written with them.
const QString fb2Text = QStringLiteral("Глава первая\r\nЖил-был кот. Он любил молоко.\r\nОднажды кот ушёл.");

// Each entity from b to j is twice the one before it: nine doublings make 512 copies of five
// characters, 2560 in all. That is a small text, so a refusal here is for the entities and not for
// the size they reach.
QByteArray entityBomb() {
    QByteArray doctype = "<!DOCTYPE FictionBook [<!ENTITY a \"ха-ха\">";
    // The letters are consecutive, so level - 1 names the entity before: c is declared as
    // "&b;&b;".
    for (char level = 'b'; level <= 'j'; ++level)
        doctype += QByteArray("<!ENTITY ") + level + " \"" + QByteArray("&") + char(level - 1) + ";" +
                   QByteArray("&") + char(level - 1) + ";\">";
    return "<?xml version=\"1.0\"?>" + doctype + "]><FictionBook><body><p>&j;</p></body></FictionBook>";
}

// Reads through a QSettings object of its own. Objects on the same file within one process share
// their changes, so what the form has just stored is seen even before it is written to disk.
QVariantMap storedSettings() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, App, App);
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// What an open may change.
struct FormState {
    QString text;
    int selStart = 0;
    QStringList labels;
    QVariantMap settings;
    QString currentFile;
    QString tag;

    // Compares every member, so a field added to the struct joins the check by itself once stateOf
    // fills it.
    bool operator==(const FormState&) const = default;
};

FormState stateOf(Form1& form) {
    // The values follow the order of the struct's members; the labels start empty and are filled
    // by the loop below.
    FormState state{form.RTB1->Text(), form.RTB1->SelStart(),    {},
                    storedSettings(),  form.files().CurrentFile, form.files().CodePageTag};
    for (int index = 0; index < 4; ++index)
        state.labels << form.Picture2->Label1(index)->text();
    return state;
}

// The form gets pointers to the two fakes, so they must be declared before it: members are built
// in this order and destroyed in reverse, which keeps the fakes alive as long as the form.
struct OpenFixture {
    ScriptedDialogBackend dialogs;
    RecordingKeyboardLayout keyboard;
    LoadedForm form{25.0, &dialogs, &keyboard};
    QTemporaryDir files;

    // The path is queued as the dialog's answer before the click, because the dialog is asked for
    // it while the open command runs.
    void open(const QString& name, const QByteArray& bytes) {
        dialogs.files.push_back(writeBookFile(files.path(), name, bytes));
        form.click(0);
    }
};

} // namespace

// Drives whole forms and judges them by what the user would see and what is stored. The tests of
// the open command share OpenFixture; the startup tests store their settings first and then load a
// form of their own.
class BookOpeningTest : public QObject {
    Q_OBJECT

private slots:
    void openShowsTheBook_data();
    void openShowsTheBook();
    void theReadingTakesTheBooksText();
    void refusedBookChangesNothing_data();
    void refusedBookChangesNothing();
    void aPlainTextAfterABookHasItsCodePage();
    void startupReopensTheBookAtItsPlace();
    void startupWithARefusedBookShowsNothing();
};

void BookOpeningTest::openShowsTheBook_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");

    QTest::newRow("FB2") << "сказка.fb2" << fb2Book() << fb2Text << "FB2";
    QTest::newRow("zipped FB2") << "сказка.fb2.zip" << makeZip({{QStringLiteral("сказка.fb2"), fb2Book()}})
                                << fb2Text << "FB2";
    QTest::newRow("EPUB") << "book.epub"
                          << makeEpub({{QStringLiteral("1.xhtml"), xhtmlPage("<h1>Глава</h1><p>Текст.</p>")},
                                       {QStringLiteral("2.xhtml"), xhtmlPage("<p>Ещё.</p>")}})
                          << QStringLiteral("Глава\r\nТекст.\r\nЕщё.") << "EPUB";
    QTest::newRow("PDF") << "book.pdf" << makePdf({{QStringLiteral("Строка из PDF.")}})
                         << QStringLiteral("Строка из PDF.") << "PDF";
    // \par comes out as the view's \r\n, and the bytes are read by the code page named in the
    // header.
    QTest::newRow("RTF") << "doc.rtf"
                         << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0.\\par \\'cd\\'e5\\'f2.}")
                         << QStringLiteral("Да.\r\nНет.") << "RTF";
}

void BookOpeningTest::openShowsTheBook() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, format);

    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    Form1& form = *fixture.form;
    fixture.open(name, bytes);
    // Checked first, so that a refused book fails with the program's own message instead of a mere
    // difference of texts.
    QVERIFY2(fixture.form.messages.shown.empty(), qPrintable(fixture.form.messages.texts().join('\n')));
    const QString path = fixture.files.filePath(name);
    QCOMPARE(form.RTB1->Text(), text);
    QCOMPARE(form.RTB1->SelStart(), 0);
    QCOMPARE(form.files().CurrentFile, path);
    QCOMPARE(form.files().CodePageTag, format);
    QCOMPARE(form.Picture2->Label1(3)->text(), format);
    QCOMPARE(form.Picture2->Label1(2)->text(), path);
    // The number of lines is one more than the line ends: the FB2 text has two of them and so
    // shows 3.
    QCOMPARE(form.Picture2->Label1(0)->text(), QStringLiteral(" All Lines - %1").arg(text.count("\r\n") + 1));
    // "Full" keeps the whole path, which startup reopens, and "Pd" only its folder.
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Full")), path);
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pd")), fixture.files.path());
}

void BookOpeningTest::theReadingTakesTheBooksText() {
    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    fixture.open(QStringLiteral("сказка.fb2"), fb2Book());
    fixture.form.click(2);
    // The request comes from the event loop some time after the click, so the test keeps the loop
    // running, for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.form.requests.isEmpty(), 30000);
    const QString first = fixture.form.requests.first();
    // The requests are in lower case, unlike the view, so the fragments searched for are too.
    QVERIFY2(first.contains(QStringLiteral("глава первая")) && first.contains(QStringLiteral("жил-был кот.")),
             qPrintable(first));
    // A "<" would mean markup in the speech, and "сказка" the title from the description or the
    // file's name.
    QVERIFY2(!first.contains(u'<') && !first.contains(QStringLiteral("сказка")), qPrintable(first));
    fixture.form.click(3);
}

void BookOpeningTest::refusedBookChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("entity expansion") << "bomb.fb2" << entityBomb() << QStringLiteral("XML-сущности");
    // Four megabytes of one repeated character pack far more tightly than a real chapter does.
    QTest::newRow("zip bomb") << "bomb.epub"
                              << makeEpub({{QStringLiteral("c.xhtml"), QByteArray(4 * 1024 * 1024, ' ')}})
                              << QStringLiteral("zip-бомб");
    // The last field is the password under which the entry is packed.
    QTest::newRow("encrypted archive")
        << "secret.docx" << makeZip({{QStringLiteral("word/document.xml"), "<w:document/>", false, "пароль"}})
        << QStringLiteral("зашифрована");
    QTest::newRow("PDF without text")
        << "scan.pdf" << makePdfWithoutText() << QStringLiteral("нет текстового слоя");
    QTest::newRow("damaged archive") << "book.epub" << QByteArray("PK\x03\x04 обрывок")
                                     << QStringLiteral("повреждён");
}

// A pasted text is the one thing a refusal could lose for good: it is nowhere but in the view.
void BookOpeningTest::refusedBookChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    // Once over an opened book and once over a pasted text, each time in a fresh form, so that
    // nothing carries over.
    for (const bool pasted : {false, true}) {
        OpenFixture fixture;
        QVERIFY(fixture.form.loaded);
        Form1& form = *fixture.form;
        if (pasted) {
            QGuiApplication::clipboard()->setText(QStringLiteral("Вставленный текст."));
            fixture.form.click(1);
        } else {
            fixture.open(QStringLiteral("before.fb2"), fb2Book());
        }
        // Moves the caret off the start, where a newly opened text puts it; otherwise a refusal
        // that reset it would go unnoticed.
        form.RTB1->setSelStart(5);
        // Taken after the first text and the caret are in place, so it also holds the settings
        // that the first open stored.
        const FormState before = stateOf(form);
        fixture.open(name, bytes);
        QCOMPARE(fixture.form.messages.shown.size(), size_t(1));
        const QString message = fixture.form.messages.texts().first();
        QVERIFY2(message.contains(reason) && message.contains(fixture.files.filePath(name)),
                 qPrintable(message));
        // Compares text, caret, labels, stored settings, current file and format tag in one go.
        QVERIFY(stateOf(form) == before);
    }
}

void BookOpeningTest::aPlainTextAfterABookHasItsCodePage() {
    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    fixture.open(QStringLiteral("сказка.fb2"), fb2Book());
    // The second open must replace the FB2 tag left by the first, and the name ending in .txt
    // keeps the markup as it is typed.
    fixture.open(QStringLiteral("page.txt"), cp1251Encode(QStringLiteral("<p>Разметка как есть</p>")));
    QCOMPARE(fixture.form->RTB1->Text(), QStringLiteral("<p>Разметка как есть</p>"));
    QCOMPARE(fixture.form->files().CodePageTag, QStringLiteral("WIN"));
}

void BookOpeningTest::startupReopensTheBookAtItsPlace() {
    TemporaryConfig config;
    ProgramFolder folder;
    QTemporaryDir books;
    const QString path = writeBookFile(books.path(), QStringLiteral("сказка.fb2"), fb2Book());
    // The path and the place must be stored before the form loads, since load() takes both from
    // the settings.
    SaveSetting(App, Section, QStringLiteral("Full"), path);
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("20"));

    StartedForm form(folder.path());
    QVERIFY(form.load());
    QVERIFY(form.messages.shown.empty());
    QCOMPARE(form->RTB1->Text(), fb2Text);
    // The first line is 12 characters long, so 20 lies beyond it: a caret left at the start, or
    // held within the first line, would fail.
    QCOMPARE(form->RTB1->SelStart(), 20);
    QCOMPARE(form->files().CodePageTag, QStringLiteral("FB2"));
    QCOMPARE(form->Picture2->Label1(3)->text(), QStringLiteral("FB2"));
    QCOMPARE(form->Picture2->Label1(2)->text(), path);
}

// As for a file that has gone: the window comes up, empty, naming the stored path.
void BookOpeningTest::startupWithARefusedBookShowsNothing() {
    TemporaryConfig config;
    ProgramFolder folder;
    QTemporaryDir books;
    const QString path = writeBookFile(books.path(), QStringLiteral("bomb.fb2"), entityBomb());
    SaveSetting(App, Section, QStringLiteral("Full"), path);

    StartedForm form(folder.path());
    // Loading must succeed although the stored book is refused; a bad book must not keep the
    // window from opening.
    QVERIFY(form.load());
    QCOMPARE(form->RTB1->Text(), QString());
    QCOMPARE(form->files().CurrentFile, path);
    QCOMPARE(form->Picture2->Label1(2)->text(), path);
}

QTEST_MAIN(BookOpeningTest)
#include "tst_book_opening.moc"
