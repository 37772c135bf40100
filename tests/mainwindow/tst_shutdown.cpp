#include "dialogs/scripted_dialog_backend.h"
#include "document/find_dialog.h"
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/reading_place.h"
#include "mainwindow/settings_store.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/registry_backend.h"
#include "support/file_system_faults.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"
#include "support/wait_for_text.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

QString setting(const QString& key) {
    return GetSetting(App, Section, key);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

void verifyGeometryStored(const QRect& frame) {
    QCOMPARE(setting(QStringLiteral("Top")), QString::number(frame.y() * 15));
    QCOMPARE(setting(QStringLiteral("Left")), QString::number(frame.x() * 15));
    QCOMPARE(setting(QStringLiteral("Width")), QString::number(frame.width() * 15));
    QCOMPARE(setting(QStringLiteral("Height")), QString::number(frame.height() * 15));
}

// A message box that looks at the window when a message comes.
class WatchingMessageBox : public RecordingMessageBox {
public:
    std::function<void()> watch;
    void show(const QString& text, const QString& title, Icon icon) override {
        if (watch)
            watch();
        RecordingMessageBox::show(text, title, icon);
    }
};

// Dialogs whose font dialog runs something while it is open, as the event loop of a real one would.
class FontDialogDoing : public ScriptedDialogBackend {
public:
    std::function<void()> whileOpen;
    int chooseFont(FontRecord& record) override {
        if (whileOpen)
            whileOpen();
        return ScriptedDialogBackend::chooseFont(record);
    }
};

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startFolder_ = QDir::currentPath(); }
    void init() { config_ = std::make_unique<TemporaryConfig>(); }
    void cleanup() {
        // Startup and unload make the program folder current; the temporary one is about to go.
        QDir::setCurrent(startFolder_);
        config_.reset();
    }

    void closeAfterFile_data();
    void closeAfterFile();
    void closeAfterPaste();
    void failedWrite_data();
    void failedWrite();
    void settingsCannotBeWritten();
    void unloadDuringFontDialog();
    void placeOfTextNotShown_data();
    void placeOfTextNotShown();
    void exitCommand();

private:
    std::unique_ptr<TemporaryConfig> config_;
    QString startFolder_;
};

void TestShutdown::closeAfterFile_data() {
    QTest::addColumn<bool>("viaOpenCommand"); // else reopened at startup
    QTest::newRow("reopened") << false;
    QTest::newRow("opened") << true;
}

void TestShutdown::closeAfterFile() {
    QFETCH(bool, viaOpenCommand);
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString path = texts.filePath(QStringLiteral("book.txt"));
    writeFile(path, "Once upon a time.\r\nThe end.");
    ScriptedDialogBackend dialogs;
    if (viaOpenCommand) {
        dialogs.files.push_back(path);
    } else {
        SaveSetting(App, Section, QStringLiteral("Full"), path);
        SaveSetting(App, Section, QStringLiteral("Pd"), QStringLiteral("/elsewhere"));
    }

    StartedForm form(folder.path(), &dialogs);
    QVERIFY(form.load());
    if (viaOpenCommand)
        form.form->CB1_CLICKED(0), waitForText(*form.form);
    QCOMPARE(form->Picture2->Label1(2)->text(), path);
    const QString pd = setting(QStringLiteral("Pd"));
    const QString full = setting(QStringLiteral("Full"));
    QCOMPARE(full, path);

    form->RTB1->setSelStart(9);
    QTest::keyClicks(form->RTB1, "edited ");
    const QRect frame = form->frameGeometry();
    form->close();

    QVERIFY(form.messages.shown.empty());
    verifyGeometryStored(frame);
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("16"));
    QCOMPARE(setting(QStringLiteral("Pd")), pd);
    QCOMPARE(setting(QStringLiteral("Full")), full);
    // The edits to an opened file are not saved anywhere.
    QCOMPARE(readWholeFile(path), QByteArray("Once upon a time.\r\nThe end."));
    QVERIFY(!QFile::exists(folder.clipboardFile()));
}

void TestShutdown::closeAfterPaste() {
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString opened = texts.filePath(QStringLiteral("book.txt"));
    writeFile(opened, "Once upon a time.");
    SaveSetting(App, Section, QStringLiteral("Full"), opened);

    // Characters that Windows-1251 lacks, and a no-break space that would pass for a DOS letter.
    const QString pasted = QStringLiteral("Цена 5 € — готово ✓\nвторая\u00A0строка");
    QString shown;
    {
        StartedForm form(folder.path());
        QVERIFY(form.load());
        form.paste(pasted);
        QCOMPARE(form->Picture2->Label1(2)->text(), QStringLiteral("Clipboard"));
        form->RTB1->setSelStart(form->RTB1->textLength());
        QTest::keyClicks(form->RTB1, " ok");
        form->RTB1->setSelStart(12);
        shown = form->RTB1->Text();
        const ScopedUmask umask(022);
        form->close();
        QVERIFY(form.messages.shown.empty());
    }
    QCOMPARE(shown, QStringLiteral("Цена 5 € — готово ✓\r\nвторая\u00A0строка ok"));
    QCOMPARE(readWholeFile(folder.clipboardFile()), shown.toUtf8());
    // A pasted text may be private.
    QCOMPARE(modeOf(folder.clipboardFile()), 0600);
    QCOMPARE(setting(QStringLiteral("Pd")), folder.path());
    QCOMPARE(setting(QStringLiteral("Full")), folder.clipboardFile());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("12"));

    // The next start shows the text at its place, named by its file; closing that writes it no more.
    StartedForm next(folder.path());
    QVERIFY(next.load());
    QCOMPARE(next->RTB1->Text(), shown);
    QCOMPARE(next->RTB1->SelStart(), 12);
    QCOMPARE(next->Picture2->Label1(2)->text(), folder.clipboardFile());
    QCOMPARE(next->files().CodePageTag, QStringLiteral("UTF-8"));
    QTest::keyClicks(next->RTB1, "changed ");
    next->close();
    QCOMPARE(readWholeFile(folder.clipboardFile()), shown.toUtf8());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("20"));
}

void TestShutdown::failedWrite_data() {
    QTest::addColumn<bool>("folderInPlace"); // else an older copy and a file size limit (a full disk)
    QTest::addColumn<int>("repeats");        // of the pasted sentence
    QTest::addColumn<int>("limit");          // bytes a file may hold

    // The superuser, who runs the tests in CI, writes into read-only folders; a folder in the file's
    // place stops everyone.
    QTest::newRow("a folder named Clipboard.txt") << true << 4000 << 0;
    // A text under 16 KB stays in QSaveFile's buffer until commit(), which then reports success though
    // the final write failed: the older copy became an empty file and Full still named it.
    QTest::newRow("disk full, short text") << false << 150 << 1024;
    QTest::newRow("disk full, long text") << false << 4000 << 16 * 1024;
}

void TestShutdown::failedWrite() {
    QFETCH(bool, folderInPlace);
    QFETCH(int, repeats);
    QFETCH(int, limit);
    ProgramFolder folder;
    const QByteArray older = QStringLiteral("старая копия").toUtf8();
    if (folderInPlace) {
        QVERIFY(QDir().mkdir(folder.clipboardFile()));
    } else {
        writeFile(folder.clipboardFile(), older);
        SaveSetting(App, Section, QStringLiteral("Full"), folder.clipboardFile());
    }
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("5"));
    const QString full = setting(QStringLiteral("Full"));

    StartedForm form(folder.path());
    QVERIFY(form.load());
    form.paste(QString(QStringLiteral("Длинный текст. ")).repeated(repeats));
    form->RTB1->setSelStart(777);
    {
        std::optional<FileSizeLimit> fileSizeLimit;
        if (!folderInPlace)
            fileSizeLimit.emplace(rlim_t(limit));
        form->close();
    }

    QCOMPARE(form.messages.shown.size(), size_t(1));
    QVERIFY2(form.messages.texts().constFirst().contains(folder.clipboardFile()),
             qPrintable(form.messages.texts().constFirst()));
    // The store does not point at a text that was not written, nor put the paste's caret on the text
    // it names.
    QCOMPARE(setting(QStringLiteral("Full")), full);
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("5"));
    QCOMPARE(setting(QStringLiteral("Pd")), QString());
    if (folderInPlace)
        QVERIFY(QFileInfo(folder.clipboardFile()).isDir());
    else
        QCOMPARE(readWholeFile(folder.clipboardFile()), older);
}

void TestShutdown::settingsCannotBeWritten() {
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString book = texts.filePath(QStringLiteral("book.txt"));
    writeFile(book, "Once upon a time.");
    SaveSetting(App, Section, QStringLiteral("Full"), book);

    WatchingMessageBox messages;
    StartedForm form(folder.path(), nullptr, &messages);
    QVERIFY(form.load());
    form->findDialogs().showFindDialog();
    QVERIFY(form->findDialogs().dialog()->isVisible());
    // Every step that writes the settings fails: a folder stands where the file is expected.
    const QString ini = config_->path() + QStringLiteral("/Vocalibrum/Vocalibrum.ini");
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
    bool findDialogOpen = true;
    messages.watch = [&] {
        findDialogOpen = form->findDialogs().dialog() && form->findDialogs().dialog()->isVisible();
    };
    form->close();

    // One failure, one message, once the last step (the find dialog) has run.
    QCOMPARE(messages.shown.size(), size_t(1));
    QCOMPARE(messages.shown.front().text.count(ini), 1);
    QCOMPARE(messages.shown.front().icon, MessageBox::Critical);
    QVERIFY(!findDialogOpen);
}

void TestShutdown::unloadDuringFontDialog() {
    ProgramFolder folder;
    FontDialogDoing dialogs;
    StartedForm form(folder.path(), &dialogs);
    QVERIFY(form.load());
    const QString text = QStringLiteral("Читаю дальше с этого места.");
    form.paste(text);
    form->RTB1->setSelStart(7);
    int selectedMeanwhile = -1;
    // SIGTERM or the end of the session closes the window while the font dialog is open.
    dialogs.whileOpen = [&] {
        selectedMeanwhile = form->RTB1->SelLength();
        form->close();
    };
    form.form->CB1_CLICKED(6);

    QCOMPARE(selectedMeanwhile, int(text.size())); // the command's own selection
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("7"));
    QCOMPARE(readWholeFile(folder.clipboardFile()), text.toUtf8());
    QCOMPARE(form->RTB1->SelStart(), 7);
    QCOMPARE(form->RTB1->SelLength(), 0);
    QVERIFY(form.messages.shown.empty());
}

void TestShutdown::placeOfTextNotShown_data() {
    QTest::addColumn<QString>("then"); // what the user does before closing
    QTest::addColumn<bool>("placeKept");

    QTest::newRow("closes at once") << "nothing" << true;
    QTest::newRow("types into the empty view") << "type" << true;
    QTest::newRow("opens another file") << "open" << false;
    QTest::newRow("pastes") << "paste" << false;
}

void TestShutdown::placeOfTextNotShown() {
    QFETCH(QString, then);
    QFETCH(bool, placeKept);
    ProgramFolder folder;
    QTemporaryDir texts;
    // The book was on a stick that is not plugged in now.
    const QString gone = texts.filePath(QStringLiteral("stick/book.txt"));
    SaveSetting(App, Section, QStringLiteral("Full"), gone);
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("1234"));
    const QString other = texts.filePath(QStringLiteral("other.txt"));
    writeFile(other, "Another text to read.");
    ScriptedDialogBackend dialogs;
    dialogs.files.push_back(other);

    StartedForm form(folder.path(), &dialogs);
    QVERIFY(form.load());
    QCOMPARE(form->RTB1->Text(), QString());
    if (then == QStringLiteral("type"))
        QTest::keyClicks(form->RTB1, "notes");
    else if (then == QStringLiteral("open"))
        form.form->CB1_CLICKED(0), waitForText(*form.form);
    else if (then == QStringLiteral("paste"))
        form.paste(QStringLiteral("Pasted text."));
    if (then != QStringLiteral("nothing"))
        form->RTB1->setSelStart(3);
    form->close();

    QVERIFY(form.messages.shown.empty());
    QCOMPARE(setting(QStringLiteral("Zkl")), placeKept ? QStringLiteral("1234") : QStringLiteral("3"));
    const QString full = then == QStringLiteral("open")    ? other
                         : then == QStringLiteral("paste") ? folder.clipboardFile()
                                                           : gone;
    QCOMPARE(setting(QStringLiteral("Full")), full);

    // Back with the book, the next start finds it at its place.
    if (placeKept) {
        QVERIFY(QDir().mkpath(QFileInfo(gone).path()));
        writeFile(gone, QByteArray(2000, 'a'));
        StartedForm next(folder.path());
        QVERIFY(next.load());
        QCOMPARE(next->RTB1->SelStart(), 1234);
    }
}

void TestShutdown::exitCommand() {
    ProgramFolder folder;
    StartedForm form(folder.path());
    QVERIFY(form.load());
    form.paste(QStringLiteral("Выход через меню."));
    form->RTB1->setSelStart(6);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.form.get()));
    // The speech options window has no owner; left open it would keep the program running.
    form->mnuprop->trigger();
    QVERIFY(form->Agent1().PropertySheet().Visible());

    form->Mnuexit->trigger();
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Agent1().PropertySheet().Visible());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("6"));
    QCOMPARE(readWholeFile(folder.clipboardFile()), QByteArray("Выход через меню."));
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
