// The open command on a started main window: the dialog's choice is scripted, the files are real.

#include "controls/brisko_cool_button.h"
#include "dialogs/cdlg_ex.h"
#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/first_screen_prefetch.h"
#include "document/status_bar.h"
#include "document/text_file.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/settings_store.h"
#include "mainwindow/stored_first_screen.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"
#include "support/loaded_form.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"
#include "support/wait_for_text.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Russian = QStringLiteral("Мама мыла раму.\r\nОн читает книгу о море, а она поёт.");
const QString Nbsp = QStringLiteral("\u00A0");

QByteArray cp866Encode(const QString& text) {
    QHash<QChar, char> bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.insert(cp866Char(uchar(byte)), char(byte));
    QByteArray out;
    for (const QChar c : text)
        out.append(bytes.value(c, '?'));
    return out;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QVariantMap storedSettings() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Vocalibrum", "Vocalibrum");
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

void storeSetting(const QString& key, const QString& value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Vocalibrum", "Vocalibrum");
    settings.setValue("Options/" + key, value);
}

// What a command may change: the text, the caret, the status bar, the settings and the file variables.
struct FormState {
    QString text;
    int selStart = 0;
    int selLength = 0;
    QStringList labels;
    QVariantMap settings;
    QString currentFile;
    QString tag;
};

FormState stateOf(Form1& form) {
    FormState state;
    state.text = form.RTB1->Text();
    state.selStart = form.RTB1->SelStart();
    state.selLength = form.RTB1->SelLength();
    for (int index = 0; index < 4; ++index)
        state.labels << form.Picture2->Label1(index)->text();
    state.settings = storedSettings();
    state.currentFile = form.files().CurrentFile;
    state.tag = form.files().CodePageTag;
    return state;
}

void compareStates(const FormState& actual, const FormState& expected) {
    QCOMPARE(actual.text, expected.text);
    QCOMPARE(actual.selStart, expected.selStart);
    QCOMPARE(actual.selLength, expected.selLength);
    QCOMPARE(actual.labels, expected.labels);
    QCOMPARE(actual.settings, expected.settings);
    QCOMPARE(actual.currentFile, expected.currentFile);
    QCOMPARE(actual.tag, expected.tag);
}

// The commands that an open enables: CB1(1) to CB1(4), Mnuopen, mnuPaste and mnuFind.
QList<bool> openEnabledCommands(Form1& form) {
    QList<bool> enabled;
    for (int index = 1; index <= 4; ++index)
        enabled << form.CB1(index)->isEnabled();
    enabled << form.Mnuopen->isEnabled() << form.mnuPaste->isEnabled() << form.mnuFind->isEnabled();
    return enabled;
}

void disableOpenEnabledCommands(Form1& form) {
    for (int index = 1; index <= 4; ++index)
        form.CB1(index)->setEnabled(false);
    for (QAction* item : {form.Mnuopen, form.mnuPaste, form.mnuFind})
        item->setEnabled(false);
}

struct CharacterLook {
    QString fontName;
    int fontSize;
    bool bold;
    quint32 colour;
};

CharacterLook lookAt(TextView& view, int offset) {
    view.setSelStart(offset);
    view.setSelLength(1);
    return {view.SelFontName(), view.SelFontSize(), view.SelBold(), view.SelColor()};
}

// Whether anyone opened a FIFO while it was watched. Any open, however brief, is told by inotify. Beside
// it the watch opens the writing end without blocking, which succeeds only while a reader has the FIFO
// open, and closes it at once: a reader stuck in its open then gets the end of the file, so a program that
// blocks there fails the test, not hangs it.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path)
        : path_(QFile::encodeName(path))
        , events_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (events_ >= 0)
            ::inotify_add_watch(events_, path_.constData(), IN_OPEN);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    seen_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FifoWatch() {
        stop_ = true;
        thread_.join();
        if (events_ >= 0)
            ::close(events_);
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    bool readerSeen() const {
        alignas(inotify_event) char buffer[4096];
        while (events_ >= 0) {
            const ssize_t got = ::read(events_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    seen_ = true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return seen_;
    }

private:
    QByteArray path_;
    int events_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::atomic<bool> seen_{false};
    std::thread thread_;
};

// While one lives, the calling thread meets file permissions as an unprivileged user does: root's
// overrides (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) are off, so a file without read permission is
// unreadable to root too.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved_, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutPermissionOverride() {
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    bool active() const { return dropped_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Places at path something that is not a readable regular file, of the given kind; false when it
// cannot. A socket stays bound as long as its descriptor, which the caller closes.
bool makeUnreadable(const QString& kind, const QString& path, int* socketDescriptor) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == "folder")
        return QDir().mkpath(path);
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == "device")
        return QFile::link(QStringLiteral("/dev/zero"), path); // the device, through a link
    if (kind == "socket") {
        // Bound by its name from within its folder: a socket address holds only a short path.
        const QFileInfo info(path);
        const QByteArray socketName = QFile::encodeName(info.fileName());
        *socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (*socketDescriptor < 0 || socketName.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
        const QString current = QDir::currentPath();
        const bool bound =
            QDir::setCurrent(info.path()) &&
            ::bind(*socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        QDir::setCurrent(current);
        return bound;
    }
    if (kind == "no read permission") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(cp1251Encode(Russian)) > 0 &&
               file.setPermissions(QFileDevice::WriteOwner);
    }
    if (kind == "over the limit") {
        QFile large(path);
        return large.open(QIODevice::WriteOnly) && large.resize(MaxTextFileSize + 1); // sparse
    }
    return kind == "missing" || kind == "under a regular file";
}

// A started window with scripted dialogs, a recording keyboard and a folder for the files it opens.
struct OpenFixture {
    ScriptedDialogBackend dialogs;
    RecordingKeyboardLayout keyboard;
    LoadedForm form{25.0, &dialogs, &keyboard};
    QTemporaryDir files;

    TextView& view() { return *form->RTB1; }
    void open(const std::optional<QString>& choice) {
        dialogs.files.push_back(choice);
        form.click(0);
    }
};

} // namespace

class TestTextFileLoading : public QObject {
    Q_OBJECT

private slots:
    void openLoadsTheChosenFile_data();
    void openLoadsTheChosenFile();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void reopeningAtStartup_data();
    void reopeningAtStartup();
    void firstScreenReadAhead_data();
    void firstScreenReadAhead();
    void prefetchChangedWhileRead();
    void reopeningHeldForTheGreeting_data();
    void reopeningHeldForTheGreeting();
    void firstScreenStandsAsTheWholeText_data();
    void firstScreenStandsAsTheWholeText();
    void chosenPathOfAnyLength_data();
    void chosenPathOfAnyLength();
    void binaryFileOpens_data();
    void binaryFileOpens();
};

void TestTextFileLoading::openLoadsTheChosenFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("fromMenu");

    QTest::newRow("Windows-1251") << cp1251Encode(Russian) << Russian << "WIN" << false;
    QTest::newRow("CP866 converted") << cp866Encode(Russian) << Russian << "DOS" << false;
    QTest::newRow("from the menu item") << cp866Encode(Russian) << Russian << "DOS" << true;
    // A no-break space among the first characters passes for a CP866 "а".
    QTest::newRow("Windows-1251 with a no-break space")
        << cp1251Encode("Цена" + Nbsp + "10") << OemToWin("Цена" + Nbsp + "10") << "DOS" << false;
    // In UTF-8 the same no-break space must stay what it is.
    QTest::newRow("UTF-8 with a no-break space") << (Russian + Nbsp + "®").toUtf8() << Russian + Nbsp + "®"
                                                 << "UTF-8" << false;
    // Valid UTF-8 by accident ("сам сон" reads as two characters of far-off scripts).
    QTest::newRow("lower-case CP866 that is valid UTF-8")
        << cp866Encode("сам сон") << QStringLiteral("сам сон") << "DOS" << false;
    // A UTF-8 book is still UTF-8 with a stray byte or cut in the middle of a character.
    QTest::newRow("UTF-8 with a stray byte") << Russian.toUtf8().insert(9, '\xE9')
                                             << QString(Russian).insert(5, QChar(0xFFFD)) << "UTF-8" << false;
    QTest::newRow("UTF-8 cut in a character")
        << (Russian + "ё").toUtf8().chopped(1) << Russian + QChar(0xFFFD) << "UTF-8" << false;
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + Russian.toUtf8() << Russian << "UTF-8" << false;
    QTest::newRow("Unix line ends") << cp1251Encode("один\nдва\n") << QStringLiteral("один\r\nдва\r\n")
                                    << "WIN" << false;
    // The sample is the first 200 characters of the text as the view reads it, each lone LF as CR LF.
    QString lines;
    for (int i = 0; i < 66; ++i)
        lines += "x\n";
    QString crLfLines = lines;
    crLfLines.replace("\n", "\r\n");
    QTest::newRow("200th character after Unix line ends")
        << cp1251Encode(lines + "x" + Nbsp) << crLfLines + "x" + cp866Char(0xA0) << "DOS" << false;
    QTest::newRow("201st character after Unix line ends")
        << cp1251Encode(lines + "xx" + Nbsp) << crLfLines + "xx" + Nbsp << "WIN" << false;
    QTest::newRow("empty file") << QByteArray() << QString() << "WIN" << false;
}

void TestTextFileLoading::openLoadsTheChosenFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(bool, fromMenu);

    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    Form1& form = *fixture.form;
    const QString startFolder = fixture.files.filePath("start");
    QVERIFY(QDir().mkpath(startFolder));
    storeSetting("Pd", startFolder);
    storeSetting("FontName", "DejaVu Serif");
    storeSetting("FontSize", "21");
    storeSetting("Bold", "True");
    storeSetting("Color", QString::number(0x0000FF));
    storeSetting("BackColor", QString::number(0xCCEEFF));
    // Whatever was shown before and wherever its caret was, the file replaces it with the caret at 0.
    fixture.view().setText("прежний текст\r\nвторая строка");
    fixture.view().setSelStart(17);
    disableOpenEnabledCommands(form);

    const QString folder = fixture.files.filePath("книги");
    QVERIFY(QDir().mkpath(folder));
    const QString path = writeFile(fixture.files, "книги/файл.txt", bytes);
    fixture.dialogs.files.push_back(path);
    fixture.keyboard.requests.clear();
    if (fromMenu) {
        form.Mnuopen->setEnabled(true); // a disabled item is not run
        form.Mnuopen->trigger();
        QVERIFY(waitForText(form));
    } else
        fixture.form.click(0);

    QCOMPARE(fixture.keyboard.requests.size(), size_t(1));
    QCOMPARE(fixture.keyboard.requests[0].layout, quint32(0x04190419));
    QCOMPARE(fixture.keyboard.requests[0].flags, quint32(0));
    QCOMPARE(fixture.dialogs.calls, QStringList{"open"});
    QCOMPARE(fixture.dialogs.fileRecords.at(0).initialDir, startFolder);

    QCOMPARE(fixture.view().Text(), text);
    QCOMPARE(form.files().CurrentFile, path);
    QCOMPARE(form.files().CodePageTag, tag);
    QCOMPARE(fixture.view().SelStart(), 0);
    QCOMPARE(fixture.view().SelLength(), 0);
    const int lines = text.isEmpty() ? 0 : int(text.split("\r\n").size());
    QCOMPARE(form.Picture2->Label1(0)->text(), " All Lines - " + QString::number(lines));
    QCOMPARE(form.Picture2->Label1(1)->text(), QString(" Sel 0"));
    QCOMPARE(form.Picture2->Label1(2)->text(), path);
    QCOMPARE(form.Picture2->Label1(3)->text(), tag);
    QCOMPARE(openEnabledCommands(form), QList<bool>(7, true));
    QCOMPARE(GetSetting("Vocalibrum", "Options", "Pd"), folder);
    QCOMPARE(GetSetting("Vocalibrum", "Options", "Full"), path);

    // The stored look reaches every character, a converted text's too.
    QCOMPARE(fixture.view().BackColor(), quint32(0xCCEEFF));
    const int length = fixture.view().textLength();
    for (int offset : {0, length / 2, length - 1}) {
        if (offset < 0)
            continue;
        const CharacterLook look = lookAt(fixture.view(), offset);
        QCOMPARE(look.fontName, QString("DejaVu Serif"));
        QCOMPARE(look.fontSize, 21);
        QVERIFY(look.bold);
        QCOMPARE(look.colour, quint32(0x0000FF));
    }
}

void TestTextFileLoading::cancelChangesNothing_data() {
    QTest::addColumn<bool>("openedBefore");
    QTest::newRow("first use") << false;
    QTest::newRow("after a file was opened") << true;
}

void TestTextFileLoading::cancelChangesNothing() {
    QFETCH(bool, openedBefore);

    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    Form1& form = *fixture.form;
    if (openedBefore) {
        fixture.open(writeFile(fixture.files, "first.txt", cp866Encode(Russian)));
        QCOMPARE(form.files().CodePageTag, QString("DOS"));
    } else {
        fixture.view().setText(Russian);
    }
    fixture.view().setSelStart(5);
    fixture.view().setSelLength(3);
    const QList<bool> enabled = openEnabledCommands(form);
    const FormState before = stateOf(form);

    fixture.open(std::nullopt);

    QCOMPARE(fixture.dialogs.calls.size(), openedBefore ? 2 : 1);
    compareStates(stateOf(form), before);
    QCOMPARE(openEnabledCommands(form), enabled);
    QVERIFY(fixture.form.messages.shown.empty());
}

void TestTextFileLoading::unreadableFileChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // Each one fails for root as well: the tests run as root.
    QTest::newRow("missing file") << "missing"
                                  << "Файл не найден";
    QTest::newRow("a path under a regular file") << "under a regular file"
                                                 << "Файл не найден";
    QTest::newRow("a folder") << "folder"
                              << "это папка";
    QTest::newRow("a FIFO") << "fifo"
                            << "это именованный канал";
    QTest::newRow("a device") << "device"
                              << "это устройство";
    QTest::newRow("a socket") << "socket"
                              << "это сокет";
    QTest::newRow("no read permission") << "no read permission"
                                        << "нет прав на чтение";
    QTest::newRow("over 256 MB") << "over the limit"
                                 << "больше 256 МБ";
}

void TestTextFileLoading::unreadableFileChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    Form1& form = *fixture.form;
    const QString shown = writeFile(fixture.files, "shown.txt", cp1251Encode(Russian));
    const QString path =
        kind == "under a regular file" ? shown + "/глава.txt" : fixture.files.filePath("выбранный");
    int socketDescriptor = -1;
    const bool made = makeUnreadable(kind, path, &socketDescriptor);
    const auto closeSocket = qScopeGuard([&] {
        if (socketDescriptor >= 0)
            ::close(socketDescriptor);
    });
    QVERIFY2(made, qPrintable(kind));
    fixture.open(shown);
    fixture.view().setSelStart(7);
    const FormState before = stateOf(form);

    {
        const std::optional<FifoWatch> watch =
            kind == "fifo" ? std::optional<FifoWatch>(std::in_place, path) : std::nullopt;
        const WithoutPermissionOverride asAUser;
        if (geteuid() == 0)
            QVERIFY(asAUser.active());
        fixture.open(path);
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened");
    }

    compareStates(stateOf(form), before);
    QCOMPARE(fixture.form.messages.shown.size(), size_t(1));
    const QString message = fixture.form.messages.shown.at(0).text;
    QVERIFY2(message.startsWith("Не удалось открыть файл"), qPrintable(message));
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestTextFileLoading::reopeningAtStartup_data() {
    QTest::addColumn<QString>("kind"); // "file": a file of bytes; else what makeUnreadable places
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");

    // Nothing that is not a file is opened, and the window comes up with the view empty.
    for (const char* kind : {"missing", "fifo", "device", "folder", "socket"})
        QTest::newRow(kind) << kind << QByteArray() << QString() << "WIN";
    QTest::newRow("lower-case CP866 that is valid UTF-8")
        << "file" << cp866Encode("сам сон") << QStringLiteral("сам сон") << "DOS";
    QTest::newRow("UTF-8 cut in a character")
        << "file" << (Russian + "ё").toUtf8().chopped(1) << Russian + QChar(0xFFFD) << "UTF-8";
}

void TestTextFileLoading::reopeningAtStartup() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, tag);

    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir files;
    const QString path = files.filePath("последний");
    int socketDescriptor = -1;
    const bool made = kind == "file" ? !writeFile(files, "последний", bytes).isEmpty()
                                     : makeUnreadable(kind, path, &socketDescriptor);
    const auto closeSocket = qScopeGuard([&] {
        if (socketDescriptor >= 0)
            ::close(socketDescriptor);
    });
    QVERIFY2(made, qPrintable(kind));
    SaveSetting("Vocalibrum", "Options", "Full", path);

    StartedForm form(folder.path());
    {
        const std::optional<FifoWatch> watch =
            kind == "fifo" ? std::optional<FifoWatch>(std::in_place, path) : std::nullopt;
        QVERIFY(form.load());
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened");
    }
    QVERIFY(form.messages.shown.empty());
    QCOMPARE(form->RTB1->Text(), text);
    QCOMPARE(form->files().CurrentFile, path);
    QCOMPARE(form->files().CodePageTag, tag);
    QCOMPARE(form->Picture2->Label1(2)->text(), path);
    QCOMPARE(form->Picture2->Label1(3)->text(), tag);
}

// The stored file's first screen read ahead from the program's start: handed over for what the reopening
// would read itself, the same piece of the same file; not when the settings or the file changed
// meanwhile. The window started with it ends up with the whole text, at the caret, as ever.
void TestTextFileLoading::firstScreenReadAhead_data() {
    QTest::addColumn<QString>("change"); // between the read ahead and the Load step
    QTest::addColumn<bool>("taken");
    QTest::newRow("nothing changed") << "none" << true;
    QTest::newRow("no caret stored: the whole text selected") << "no caret" << true;
    QTest::newRow("another file stored") << "other file" << false;
    QTest::newRow("another caret stored") << "other caret" << false;
    QTest::newRow("the caret no longer stored") << "caret removed" << false;
    QTest::newRow("the file rewritten, same size") << "rewritten" << false;
    QTest::newRow("another file put in its place, same size and time") << "replaced" << false;
    QTest::newRow("the file grown") << "grown" << false;
    QTest::newRow("the file removed") << "removed" << false;
}

void TestTextFileLoading::firstScreenReadAhead() {
    QFETCH(QString, change);
    QFETCH(bool, taken);
    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir files;
    const auto lines = [](const QString& word, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += word + QStringLiteral(" %1\r\n").arg(i, 6, 10, QLatin1Char('0'));
        return text;
    };
    const QString text = lines(QStringLiteral("Строка"), 20000);
    const QString path = writeFile(files, "книга.txt", cp1251Encode(text));
    const int caret = int(text.size() / 2) + 3;
    SaveSetting("Vocalibrum", "Options", "Full", path);
    if (change != "no caret")
        SaveSetting("Vocalibrum", "Options", "Zkl", QString::number(caret));
    // One for the window, one to ask.
    const std::shared_ptr<FirstScreenPrefetch> prefetch = prefetchStoredFirstScreen();
    const std::shared_ptr<FirstScreenPrefetch> probe = prefetchStoredFirstScreen();
    QTRY_VERIFY_WITH_TIMEOUT(prefetch->ready() && probe->ready(), 60000);

    QString expected = text; // the whole text at the end
    std::optional<int> expectedCaret = change == "no caret" ? std::nullopt : std::optional<int>(caret);
    QString stored = path;
    const QString same = lines(QStringLiteral("Другая"), 20000); // as many bytes
    const auto modified = [&] {
        struct stat status {};
        ::stat(QFile::encodeName(path).constData(), &status);
        return status.st_mtim;
    };
    const auto setModified = [](const QString& file, timespec time) {
        const timespec times[2] = {time, time};
        return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
    };
    if (change == "other file") {
        expected = same;
        stored = writeFile(files, "другая.txt", cp1251Encode(same));
        SaveSetting("Vocalibrum", "Options", "Full", stored);
    } else if (change == "other caret") {
        expectedCaret = caret + 2000;
        SaveSetting("Vocalibrum", "Options", "Zkl", QString::number(*expectedCaret));
    } else if (change == "caret removed") {
        expectedCaret.reset();
        SaveSetting("Vocalibrum", "Options", "Zkl", QString());
    } else if (change == "rewritten") {
        timespec later = modified();
        later.tv_sec += 10; // an edit made later, whatever the clock's grain
        expected = same;
        writeFile(files, "книга.txt", cp1251Encode(same));
        QVERIFY(setModified(path, later));
    } else if (change == "replaced") {
        const timespec then = modified();
        expected = same;
        const QString other = writeFile(files, "другая.txt", cp1251Encode(same));
        QVERIFY(setModified(other, then));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (change == "grown") {
        expected = text + lines(QStringLiteral("Ещё"), 10);
        writeFile(files, "книга.txt", cp1251Encode(expected));
    } else if (change == "removed") {
        expected.clear();
        QVERIFY(QFile::remove(path));
    }

    // What the reopening reads now.
    std::optional<int> storedCaret;
    const QString storedCaretText = GetSetting("Vocalibrum", "Options", "Zkl");
    if (!storedCaretText.isEmpty())
        storedCaret = storedCaretText.toInt();
    QCOMPARE(probe->take(GetSetting("Vocalibrum", "Options", "Full"), storedCaret).has_value(), taken);

    StartedForm form(folder.path(), nullptr, nullptr, QString(), prefetch);
    QVERIFY(form->Load());
    QVERIFY(waitForText(*form.form));
    QVERIFY(form->RTB1->Text() == expected);
    QCOMPARE(form->files().CurrentFile, stored);
    if (expected.isEmpty())
        return;
    if (expectedCaret) {
        QCOMPARE(form->RTB1->SelStart(), *expectedCaret);
        QCOMPARE(form->RTB1->SelLength(), 0);
    } else {
        QCOMPARE(form->RTB1->SelLength(), form->RTB1->textLength());
    }
    QCOMPARE(form->Picture2->Label1(2)->text(), stored);
    QCOMPARE(form->Picture2->Label1(3)->text(), QStringLiteral("WIN"));
}

// A file changed while its piece was read ahead may give a piece of both: none is handed over.
void TestTextFileLoading::prefetchChangedWhileRead() {
    QTemporaryDir files;
    const QString path = writeFile(files, "книга.txt", cp1251Encode(Russian));
    const auto readThenGrow = [&](const QString& file, const BackgroundLoad::CaretPlace& place) {
        std::optional<BackgroundLoad::Piece> piece = readFirstScreenPiece(file, place);
        writeFile(files, "книга.txt", cp1251Encode(Russian + Russian));
        return piece;
    };
    FirstScreenPrefetch prefetch([&] { return FirstScreenPrefetch::Request{path, 3}; }, readThenGrow);
    QVERIFY(!prefetch.take(path, 3));
}

// The stored file's whole reading waits for the greeting's first sound (releaseReopen) where reading it
// at the same time holds up the start: a file of 16 MB or more, or from 4 MB one whose first screen is
// read ahead (shown meanwhile). Any other is read at once.
void TestTextFileLoading::reopeningHeldForTheGreeting_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("held");
    constexpr qint64 megabyte = 1 << 20;
    QTest::newRow("text under 4 MB") << "книга.txt" << 4 * megabyte - 1 << false;
    QTest::newRow("text of 4 MB") << "книга.txt" << 4 * megabyte << true;
    QTest::newRow("text of 4 MB, other name") << "книга.log" << 4 * megabyte << false;
    QTest::newRow("text of 16 MB, other name") << "книга.log" << 16 * megabyte << true;
}

void TestTextFileLoading::reopeningHeldForTheGreeting() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, held);
    QTemporaryDir files;
    const QByteArray line = cp1251Encode(Russian + QStringLiteral("\r\n"));
    QByteArray bytes = line.repeated(int(size / line.size()));
    bytes += QByteArray(size - bytes.size(), 'a'); // each byte a place in the view, each CR LF two
    const QString path = writeFile(files, name, bytes);
    TextView view;
    StatusBar status(view);
    RecordingKeyboardLayout keyboard;
    RecordingMessageBox messages;
    ScriptedDialogBackend dialogs;
    CdlgEx dialog(dialogs);
    TextFileLoading::Wiring wiring;
    wiring.readSetting = [&](const QString& key) {
        return key == QLatin1String("Full") ? path : QStringLiteral("1000");
    };
    wiring.writeSetting = [](const QString&, const QString&) {
    };
    wiring.applySavedAppearance = [] {
    };
    wiring.dialog = [&]() -> CdlgEx& {
        return dialog;
    };
    TextFileLoading loading(view, status, keyboard, messages, std::move(wiring));
    loading.holdReopen(int(std::chrono::milliseconds(std::chrono::minutes(10)).count()));
    loading.reopenLastFile();
    loading.detectAndConvert();
    if (held) {
        // However long it is given, a held reading cannot end before the greeting is heard.
        QTest::qWait(1000);
        QVERIFY(loading.loading());
        loading.releaseReopen();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!loading.loading(), 120000);
    QCOMPARE(view.textLength(), int(size));
}

// The stored file comes up at its caret as the whole text selected and then the caret placed shows it:
// the caret's line on top when the text goes on for more than a screen below it, else the text's end at
// the bottom. The first screen is placed so, and the rest of the text goes in around it.
void TestTextFileLoading::firstScreenStandsAsTheWholeText_data() {
    QTest::addColumn<int>("caretLine"); // -1: no caret stored, the whole text selected
    QTest::addColumn<bool>("onTop");
    constexpr int lines = 20000;
    QTest::newRow("in the middle") << lines / 2 << true;
    QTest::newRow("on the first line") << 0 << true;
    QTest::newRow("near the start") << 3 << true;
    QTest::newRow("a screen from the end") << lines - 5 << false;
    QTest::newRow("none: all selected") << -1 << false;
}

void TestTextFileLoading::firstScreenStandsAsTheWholeText() {
    QFETCH(int, caretLine);
    QFETCH(bool, onTop);
    constexpr int lines = 20000;
    const TemporaryConfig config;
    const ProgramFolder folder;
    QTemporaryDir files;
    const auto line = [](int number) {
        return QStringLiteral("Строка %1").arg(number, 7, 10, QLatin1Char('0'));
    };
    QString text;
    for (int i = 0; i < lines; ++i)
        text += line(i) + QStringLiteral("\r\n");
    const QString path = writeFile(files, "книга.txt", cp1251Encode(text));
    SaveSetting("Vocalibrum", "Options", "Full", path);
    const int lineLength = int(line(0).size()) + 2;
    if (caretLine >= 0)
        SaveSetting("Vocalibrum", "Options", "Zkl", QString::number(caretLine * lineLength + 4));
    StartedForm form(folder.path(), nullptr, nullptr, QString(), prefetchStoredFirstScreen());
    form->resize(640, 480);
    form->show();
    QVERIFY(form.load());
    TextView& view = *form->RTB1;
    QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
    const QString top = view.cursorForPosition(QPoint(1, 1)).block().text();
    const QString bottom = view.cursorForPosition(QPoint(1, view.viewport()->height() - 2)).block().text();
    if (onTop)
        QCOMPARE(top, line(caretLine));
    else
        QCOMPARE(bottom, QString()); // the empty line after the last break
}

void TestTextFileLoading::chosenPathOfAnyLength_data() {
    QTest::addColumn<int>("folders"); // of 100 letters each, under the test's folder
    QTest::addColumn<bool>("opens");
    // A Linux path may be far longer than 254 characters.
    QTest::newRow("over 254 characters") << 3 << true;
    QTest::newRow("over 1000 characters") << 10 << true;
    // Beyond the dialog's buffer (longer than any path the system opens) the user is told why.
    QTest::newRow("longer than the dialog's buffer") << 41 << false;
}

void TestTextFileLoading::chosenPathOfAnyLength() {
    QFETCH(int, folders);
    QFETCH(bool, opens);

    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    Form1& form = *fixture.form;
    QString path = fixture.files.path();
    for (int i = 0; i < folders; ++i)
        path += "/" + QString(100, QChar(u'а' + i % 32));
    path += "/книга.txt";
    if (opens) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(cp1251Encode(Russian)) > 0);
    } else {
        QVERIFY(path.size() >= CdlgEx::FileBufferSize);
    }
    fixture.view().setText("прежний текст");
    const FormState before = stateOf(form);

    fixture.open(path);

    if (opens) {
        QVERIFY(fixture.form.messages.shown.empty());
        QCOMPARE(fixture.view().Text(), Russian);
        QCOMPARE(form.files().CurrentFile, path);
        QCOMPARE(GetSetting("Vocalibrum", "Options", "Full"), path);
    } else {
        compareStates(stateOf(form), before);
        QCOMPARE(fixture.form.messages.shown.size(), size_t(1));
        const QString message = fixture.form.messages.shown.at(0).text;
        QVERIFY2(message.startsWith("Не удалось открыть файл"), qPrintable(message.left(200)));
        QVERIFY2(message.contains("длиннее 4095 знаков"), qPrintable(message.left(200)));
        QVERIFY(message.contains(path));
    }
}

void TestTextFileLoading::binaryFileOpens_data() {
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
    QTest::newRow("NUL bytes inside text")
        << cp1251Encode("начало") + QByteArray(3, '\0') + cp1251Encode("конец");
    QByteArray every;
    for (int round = 0; round < 4; ++round)
        for (int byte = 0; byte < 256; ++byte)
            every.append(char(byte));
    QTest::newRow("every byte value") << every;
    QByteArray random(64 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(20261222);
    for (char& byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("random bytes") << random;
}

void TestTextFileLoading::binaryFileOpens() {
    QFETCH(QByteArray, bytes);

    OpenFixture fixture;
    QVERIFY(fixture.form.loaded);
    const QString path = writeFile(fixture.files, "binary.bin", bytes);
    fixture.open(path);

    Form1& form = *fixture.form;
    QCOMPARE(form.files().CurrentFile, path);
    QCOMPARE(form.Picture2->Label1(2)->text(), path);
    QVERIFY(fixture.form.messages.shown.empty());
    // Every byte is still there, line breaks aside, as its Windows-1251 or converted CP866 character.
    QString expected = cp1251Decode(bytes);
    if (form.files().CodePageTag == "DOS")
        expected = OemToWin(expected);
    else
        QCOMPARE(form.files().CodePageTag, QString("WIN"));
    const auto withoutBreaks = [](QString text) {
        return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    };
    QCOMPARE(withoutBreaks(fixture.view().Text()), withoutBreaks(expected));
}

QTEST_MAIN(TestTextFileLoading)
#include "tst_text_file_loading.moc"
