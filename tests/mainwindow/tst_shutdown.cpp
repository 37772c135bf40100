#include "dialogs/scripted_dialog_backend.h"
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/registry_backend.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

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

// Files larger than the limit cannot be written, as on a full disk; the superuser is held to it too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_ = {};
    void (*previousHandler_)(int) = nullptr;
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
        form.form->CB1_CLICKED(0);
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
    QCOMPARE(ReadWholeFile(path), QByteArray("Once upon a time.\r\nThe end."));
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
        form->RTB1->setSelStart(form->RTB1->TextLength());
        QTest::keyClicks(form->RTB1, " ok");
        form->RTB1->setSelStart(12);
        shown = form->RTB1->Text();
        form->close();
        QVERIFY(form.messages.shown.empty());
    }
    QCOMPARE(shown, QStringLiteral("Цена 5 € — готово ✓\r\nвторая\u00A0строка ok"));
    QCOMPARE(ReadWholeFile(folder.clipboardFile()), shown.toUtf8());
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
    QCOMPARE(ReadWholeFile(folder.clipboardFile()), shown.toUtf8());
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("20"));
}

void TestShutdown::failedWrite_data() {
    QTest::addColumn<bool>("folderInPlace"); // else an older copy and a file size limit (a full disk)
    // The superuser, who runs the tests on some machines, writes into read-only folders; a folder in
    // the file's place stops everyone.
    QTest::newRow("a folder named Clipboard.txt") << true;
    QTest::newRow("disk full, older copy") << false;
}

void TestShutdown::failedWrite() {
    QFETCH(bool, folderInPlace);
    ProgramFolder folder;
    const QByteArray older = QStringLiteral("старая копия").toUtf8();
    if (folderInPlace) {
        QVERIFY(QDir().mkdir(folder.clipboardFile()));
    } else {
        writeFile(folder.clipboardFile(), older);
        SaveSetting(App, Section, QStringLiteral("Full"), folder.clipboardFile());
    }
    const QString full = setting(QStringLiteral("Full"));

    StartedForm form(folder.path());
    QVERIFY(form.load());
    form.paste(QString(QStringLiteral("Длинный текст. ")).repeated(4000));
    form->RTB1->setSelStart(777);
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (!folderInPlace)
            limit = std::make_unique<FileSizeLimit>(16 * 1024);
        form->close();
    }

    QCOMPARE(form.messages.shown.size(), size_t(1));
    QVERIFY2(form.messages.texts().constFirst().contains(folder.clipboardFile()),
             qPrintable(form.messages.texts().constFirst()));
    // The place is kept, and the store does not point at a text that was not written.
    QCOMPARE(setting(QStringLiteral("Zkl")), QStringLiteral("777"));
    QCOMPARE(setting(QStringLiteral("Full")), full);
    QCOMPARE(setting(QStringLiteral("Pd")), QString());
    if (folderInPlace)
        QVERIFY(QFileInfo(folder.clipboardFile()).isDir());
    else
        QCOMPARE(ReadWholeFile(folder.clipboardFile()), older);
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
    QCOMPARE(ReadWholeFile(folder.clipboardFile()), QByteArray("Выход через меню."));
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
