// "vocalibrum FILE": the files named on the command line, and one window for them all. A later start
// is the real program, started as the desktop starts it; the window that runs is this test's.

#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "mainwindow/command_line_files.h"
#include "mainwindow/form1.h"
#include "mainwindow/handed_files.h"
#include "mainwindow/recent_files.h"
#include "mainwindow/single_instance.h"
#include "reading/reading_chain.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The folder comes from a macro set by the build, so these tests run the built program itself and
// need it to be there before they start.
const QString Program = QStringLiteral(VOCALIBRUM_PROGRAM_DIR "/vocalibrum");

// A fixture that cannot be written ends the whole run through qFatal, since a failed check here
// would return from the helper alone and leave the test reading a missing file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A runtime folder of the test's own (where the window's socket goes), for this process and the
// programs it starts.
class RuntimeFolder {
public:
    // Members are initialised in the order they are declared: dir_ exists first, then previous_
    // keeps the old value, and the variable is overwritten last.
    RuntimeFolder()
        : previous_(qgetenv("XDG_RUNTIME_DIR")) {
        // The XDG rules ask for a runtime folder that its owner alone can enter, so the
        // permissions are set explicitly.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    ~RuntimeFolder() {
        // qgetenv gives an empty array both for an unset and for an empty variable, so either one
        // is put back as unset.
        if (previous_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous_);
    }
    QString path() const { return dir_.path(); }

private:
    // Removes the folder when it is destroyed, which is after the destructor's body has already
    // pointed the variable elsewhere.
    QTemporaryDir dir_;
    QByteArray previous_;
};

// The real program started in folder with arguments, seeing this test's configuration and runtime
// folder.
std::unique_ptr<QProcess> startProgram(const TemporaryConfig& config, const QString& folder,
                                       const QStringList& arguments) {
    // The environment and the working folder have to be set before start(), which returns without
    // waiting for the program. The caller owns the process and waits with finishes().
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = config.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Set by hand so that the child looks for the socket in the same folder as this process,
    // whatever config.environment() holds.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder);
    process->start(Program, arguments);
    return process;
}

// Waits for the process to end while this process's event loop runs (the window answers from it).
bool finishes(QProcess& process) {
    // QProcess::waitForFinished would block this thread, and the window here could then not answer
    // the child that is waiting for it. The result is false after 60 seconds. A program that could
    // not be started counts as ended too, so callers also check the exit code.
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
}

// A socket file that nothing listens on, as a window that was killed leaves it.
bool leaveStaleSocket(const QString& path) {
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // is not called, a later connection to the path is refused.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The comparison is strict to keep one byte for the terminating zero, which the zeroed address
    // already provides after the copied name.
    if (descriptor < 0 || name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound && QFile::exists(path);
}

} // namespace

// Each test, and each row of a test with data, runs between init() and cleanup(), so it begins
// with an empty configuration and a runtime folder without a socket. For a test named X, Qt Test
// calls X_data() first to fill the table and then runs X once for each row.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startFolder_ = QDir::currentPath(); }
    void init() {
        config_ = std::make_unique<TemporaryConfig>();
        runtime_ = std::make_unique<RuntimeFolder>();
    }
    void cleanup() {
        // Goes back whatever folder a test left current, so that the next one does not begin in a
        // temporary folder that has been removed.
        QDir::setCurrent(startFolder_);
        // Undoes init() in reverse order.
        runtime_.reset();
        config_.reset();
    }

    void commandLineFiles_data();
    void commandLineFiles();
    void laterStartHandsItsFilesOver_data();
    void laterStartHandsItsFilesOver();
    void firstStartListens_data();
    void firstStartListens();
    void silentWindowIsNotWaitedFor();
    void strangeRequestRefused();
    void handedFilesWaitForTheWindow();
    void handedFileStopsAReading();
    void unknownOption();

private:
    std::unique_ptr<TemporaryConfig> config_;
    std::unique_ptr<RuntimeFolder> runtime_;
    QString startFolder_;
};

void TestSingleInstance::commandLineFiles_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("unknown");

    QTest::newRow("relative") << QStringList{"книга.txt"} << QStringList{"/start/книга.txt"} << QStringList();
    QTest::newRow("absolute") << QStringList{"/books/a.fb2"} << QStringList{"/books/a.fb2"} << QStringList();
    // The folder is put in front and the path is then tidied as text: /start/./a/../b.txt becomes
    // /start/b.txt.
    QTest::newRow("cleaned") << QStringList{"./a/../b.txt"} << QStringList{"/start/b.txt"} << QStringList();
    QTest::newRow("URL") << QStringList{"file:///books/a%20b.txt"} << QStringList{"/books/a b.txt"}
                         << QStringList();
    // A file URL with a host has no local path. It is dropped, and it is not reported as an
    // unknown option either.
    QTest::newRow("URL of another machine")
        << QStringList{"file://host/a.txt"} << QStringList() << QStringList();
    QTest::newRow("several, in order")
        << QStringList{"b.txt", "a.txt"} << QStringList{"/start/b.txt", "/start/a.txt"} << QStringList();
    // An unknown option is reported but does not stop the parsing: the file after it is still
    // taken.
    QTest::newRow("an option") << QStringList{"--exprot", "a.txt"} << QStringList{"/start/a.txt"}
                               << QStringList{"--exprot"};
    // The first -- ends the options. What follows is a file name even if it begins with a dash, so
    // the second -- becomes /start/--.
    QTest::newRow("a name like an option, after --")
        << QStringList{"--", "-x.txt", "--"} << QStringList{"/start/-x.txt", "/start/--"} << QStringList();
    // Joined to the folder, an empty argument would name /start itself, so it has to yield
    // nothing.
    QTest::newRow("empty argument") << QStringList{""} << QStringList() << QStringList();
}

void TestSingleInstance::commandLineFiles() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QStringList, unknown);
    // The starting folder is an argument, so the expected paths do not depend on where the test
    // runs.
    const CommandLineFiles line = parseCommandLineFiles(arguments, QStringLiteral("/start"));
    QCOMPARE(line.files, files);
    QCOMPARE(line.unknownOptions, unknown);
}

void TestSingleInstance::laterStartHandsItsFilesOver_data() {
    QTest::addColumn<QStringList>("arguments"); // relative to the texts' folder
    QTest::addColumn<QString>("shown");         // "" when the window keeps its text
    QTest::addColumn<QStringList>("listed");    // the recent files afterwards

    QTest::newRow("a file") << QStringList{"книга.txt"} << "книга.txt" << QStringList{"книга.txt"};
    // Just the first file is opened in the window, but both enter the recent files, in the order
    // given.
    QTest::newRow("two files") << QStringList{"книга.txt", "другая.txt"} << "книга.txt"
                               << QStringList{"книга.txt", "другая.txt"};
    QTest::newRow("none: the window comes to the front") << QStringList() << "" << QStringList();
}

void TestSingleInstance::laterStartHandsItsFilesOver() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, shown);
    QFETCH(QStringList, listed);
    ProgramFolder folder;
    QTemporaryDir texts;
    writeFile(texts.filePath(QStringLiteral("книга.txt")), "Первая книга.");
    writeFile(texts.filePath(QStringLiteral("другая.txt")), "Вторая книга.");
    StartedForm window(folder.path());
    QVERIFY(window.load());
    // Handed files are held back until the window is shown, so without this the wait for
    // CurrentFile below would time out.
    window->show();
    window.paste(QStringLiteral("Текст окна."));
    SingleInstance instance;
    // With no window running there is nobody to hand over to: handOver() returns false and this
    // instance begins to listen. That has to happen before the real program starts, or the program
    // would become the first window itself.
    QVERIFY(!instance.handOver({}));
    QVERIFY(instance.listening());
    connect(&instance, &SingleInstance::filesHanded, window.form.get(), &Form1::takeHandedFiles);

    const auto later = startProgram(*config_, texts.path(), arguments);
    // The child can end because this wait runs the event loop that accepts its request.
    QVERIFY(finishes(*later));
    QCOMPARE(later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->exitCode(), 0);

    if (shown.isEmpty()) {
        QCOMPARE(window->RTB1->Text(), QStringLiteral("Текст окна."));
    } else {
        // The child may have ended before the window opens the file, so the path is waited for.
        // The text is compared only after that.
        QTRY_COMPARE_WITH_TIMEOUT(window->files().CurrentFile, texts.filePath(shown), 30000);
        QCOMPARE(window->RTB1->Text(), QStringLiteral("Первая книга."));
    }
    // The texts lie in a temporary folder with a random name, so bare file names are compared.
    QStringList paths;
    for (const RecentFiles::Entry& entry : RecentFiles::read())
        paths << QFileInfo(entry.path).fileName();
    QCOMPARE(paths, listed);
    QVERIFY(window.messages.shown.empty());
}

void TestSingleInstance::firstStartListens_data() {
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("shared"); // the socket in a folder that everyone may enter and write to
    QTest::newRow("nothing there") << false << false;
    QTest::newRow("socket of a window that was killed") << true << false;
    QTest::newRow("in a shared folder") << false << true;
}

void TestSingleInstance::firstStartListens() {
    QFETCH(bool, stale);
    QFETCH(bool, shared);
    QTemporaryDir sharedFolder;
    // Qt's permission flags use one hexadecimal digit each for owner, user, group and others.
    // 0x7777 therefore gives read, write and execute to all four.
    QVERIFY(QFile::setPermissions(sharedFolder.path(), QFile::Permissions(0x7777)));
    const QString path =
        shared ? sharedFolder.filePath(QStringLiteral("vocalibrum-test")) : SingleInstance::userSocketPath();
    // The default path must lie in the test's own runtime folder, or the test would meddle with
    // the socket of a window the user really has open.
    QVERIFY2(shared || path.startsWith(runtime_->path()), qPrintable(path));
    if (stale)
        QVERIFY(leaveStaleSocket(path));

    SingleInstance first(path);
    // False also when a stale socket file is present: nobody answers on it, so this start has to
    // replace it and listen.
    QVERIFY(!first.handOver({QStringLiteral("/a.txt")}));
    QVERIFY(first.listening());
    // The user's alone.
    QCOMPARE(QFileInfo(path).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());

    // Another configuration is another program.
    TemporaryConfig other;
    QVERIFY(SingleInstance::userSocketPath() != path);
}

void TestSingleInstance::silentWindowIsNotWaitedFor() {
    // Something listens but never answers (a window hung in a long startup): the later start runs on
    // its own once it has waited.
    QLocalServer silent;
    // The system completes a connection to a listening socket before the server accepts it, so the
    // later start does connect and then gets no reply.
    QVERIFY(silent.listen(SingleInstance::userSocketPath()));
    SingleInstance later;
    // The second argument cuts the wait short, which keeps the test quick.
    QVERIFY(!later.handOver({QStringLiteral("/a.txt")}, 300));
    // The socket still belongs to the silent server, so the later start must not take it over.
    QVERIFY(!later.listening());
}

// A request is the line "vocalibrum open 1", a length of four bytes with the highest first, and
// then the paths in UTF-8, each ended by a zero byte. The window answers an accepted request with
// K and drops the connection on anything else.
void TestSingleInstance::strangeRequestRefused() {
    SingleInstance window;
    QVERIFY(!window.handOver({}));
    QStringList handed;
    int requests = 0;
    connect(&window, &SingleInstance::filesHanded, this, [&](const QStringList& files) {
        handed = files;
        ++requests;
    });

    QLocalSocket stranger;
    stranger.connectToServer(SingleInstance::userSocketPath());
    QVERIFY(stranger.waitForConnected(10000));
    stranger.write("GET / HTTP/1.0\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, 30000);

    // A length beyond any request of ours is refused before anything that long is waited for.
    QLocalSocket huge;
    huge.connectToServer(SingleInstance::userSocketPath());
    QVERIFY(huge.waitForConnected(10000));
    // The four bytes make 0x7FFFFFFF, or 2147483647, the largest signed 32-bit number. No payload
    // follows, so a window that waited for it would keep the connection open and the check below
    // would time out.
    huge.write(QByteArray("vocalibrum open 1\n") + QByteArray("\x7f\xff\xff\xff", 4));
    QTRY_COMPARE_WITH_TIMEOUT(huge.state(), QLocalSocket::UnconnectedState, 30000);

    // A request that arrives in pieces is taken whole.
    QLocalSocket pieces;
    pieces.connectToServer(SingleInstance::userSocketPath());
    QVERIFY(pieces.waitForConnected(10000));
    const QByteArray payload = QByteArray("/a b.txt") + '\0' + QStringLiteral("/книга.fb2").toUtf8() + '\0';
    // The three zero bytes need an explicit size, or QByteArray would stop at the first. The
    // payload is 9 + 16 = 25 bytes, so the length reads 0, 0, 0, 25. One byte is enough for it
    // while the payload stays below 128.
    const QByteArray request =
        QByteArray("vocalibrum open 1\n") + QByteArray("\0\0\0", 3) + char(payload.size()) + payload;
    // Ten bytes end right after the word "vocalibrum", so the first piece stops inside the opening
    // line, before the length.
    pieces.write(request.left(10));
    QVERIFY(pieces.waitForBytesWritten(10000));
    // Runs the event loop once, giving the window a chance to see the first piece alone.
    QTest::qWait(0);
    pieces.write(request.mid(10));
    // A count of exactly one also shows that the two refused connections emitted nothing.
    QTRY_COMPARE_WITH_TIMEOUT(requests, 1, 30000);
    QCOMPARE(handed, (QStringList{QStringLiteral("/a b.txt"), QStringLiteral("/книга.fb2")}));
    // Also ends when the connection is closed. What arrived before that stays readable, so the
    // read below works either way.
    QTRY_VERIFY_WITH_TIMEOUT(pieces.bytesAvailable() > 0 || pieces.state() != QLocalSocket::ConnectedState,
                             30000);
    QCOMPARE(pieces.read(1), QByteArray("K"));
}

void TestSingleInstance::handedFilesWaitForTheWindow() {
    bool ready = false;
    QList<QStringList> opened;
    // The first function says whether files may be opened now, the second opens one batch.
    HandedFiles handed([&] { return ready; }, [&](const QStringList& files) { opened << files; });
    handed.take({QStringLiteral("/a.txt")});
    handed.take({QStringLiteral("/b.txt"), QStringLiteral("/c.txt")});
    QCoreApplication::processEvents();
    // Batches are counted, not files: three paths in two calls make 2.
    QCOMPARE(handed.waiting(), 2);
    QVERIFY(opened.isEmpty());

    ready = true;
    // Nothing tells the object that ready has changed. It has to ask again from the event loop,
    // and then deliver the batches one by one in the order they came.
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 30000);
    QCOMPARE(opened.at(0), QStringList{QStringLiteral("/a.txt")});
    QCOMPARE(opened.at(1), (QStringList{QStringLiteral("/b.txt"), QStringLiteral("/c.txt")}));
    QCOMPARE(handed.waiting(), 0);
}

void TestSingleInstance::handedFileStopsAReading() {
    ProgramFolder folder;
    QTemporaryDir texts;
    const QString book = texts.filePath(QStringLiteral("book.txt"));
    writeFile(book, "Новая книга.");
    StartedForm window(folder.path());
    QVERIFY(window.load());
    // Fifty sentences keep the reading going long enough for the handed file to interrupt it.
    window.paste(QString(QStringLiteral("Длинное предложение для чтения. ")).repeated(50));
    window->takeHandedFiles({book});
    QCoreApplication::processEvents();
    // Nothing is opened into a window that is not shown yet.
    QCOMPARE(window->files().CurrentFile, QString());

    window->show();
    // No events run between show() and the check of reading(), so the file is still waiting when
    // the reading begins.
    window->CB1_CLICKED(2);
    QVERIFY(window->chain().reading());
    QTRY_COMPARE_WITH_TIMEOUT(window->files().CurrentFile, book, 30000);
    // The reading has to be stopped by the time the new file is current, or it would go on over a
    // replaced text.
    QVERIFY(!window->chain().reading());
    QCOMPARE(window->RTB1->Text(), QStringLiteral("Новая книга."));
    QVERIFY(window->Mnuopen->isEnabled());
}

void TestSingleInstance::unknownOption() {
    const auto start =
        startProgram(*config_, QDir::tempPath(), {QStringLiteral("--exprot"), QStringLiteral("a")});
    QVERIFY(finishes(*start));
    // The program reports the bad option on standard error and ends with code 2, without opening a
    // window that would keep finishes() waiting.
    QCOMPARE(start->exitCode(), 2);
    QVERIFY(QString::fromLocal8Bit(start->readAllStandardError()).contains(QStringLiteral("--exprot")));
    // A refused start leaves no socket behind that a later start could take for a running window.
    QVERIFY(!QFile::exists(SingleInstance::userSocketPath()));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
