// The installed program: what `cmake --install` lays out, as the desktop's and AppStream's validators
// judge it; the installed program running from there; and the Debian package made of it.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString Id = QStringLiteral(VOCALIBRUM_ID);

// An exitCode of -1 stands for a program that could not be started or that crashed; output then
// holds the start error or whatever was printed before the crash.
struct Run {
    int exitCode = -1;
    QByteArray output; // standard output and error
};

Run run(const QString& program, const QStringList& arguments, const QString& folder = QString(),
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    // With both streams merged, a failed check can show a tool's complaints wherever it printed
    // them, and a check for empty output covers standard error too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return {-1, process.errorString().toUtf8()};
    process.waitForFinished(240000);
    Run result;
    result.output = process.readAll();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// A file that cannot be opened reads as empty, so a search for text in it fails at the caller's
// check. For /proc it means that a thread which has just ended simply lists no children.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a user's program sees: a home of its own and a runtime folder, nothing of the build's.
QProcessEnvironment userEnvironment(const QString& home, const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these gone, the program falls back to the standard places under HOME, which is where
    // installedProgramRuns looks: .config and .local/share.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "PULSE_RUNTIME_PATH"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The programs a process has started, by their executables.
QStringList childExecutables(qint64 pid) {
    QStringList executables;
    // The kernel lists children under the thread that started them, so every thread of the process
    // is visited. Only direct children are found, not their own children.
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString children = QString::fromLatin1(readFile(tasks.next() + QStringLiteral("/children")));
        for (const QString& child : children.split(u' ', Qt::SkipEmptyParts))
            executables << QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(child));
    }
    return executables;
}

} // namespace

// Installs once into a temporary root, which the layout, desktop entry, metainfo and run tests
// then read; debianPackage builds and unpacks its own package instead. Qt Test runs the slots in
// the order of declaration and skips them all when initTestCase fails, so no test has to check
// that the installation is there.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void layout_data();
    void layout();
    void nothingElseInstalled();
    void desktopEntry();
    void metainfo();
    void installedProgramRuns();
    void debianPackage();

private:
    // Owns the installed tree and deletes it with the test object.
    QTemporaryDir root_;
    QString prefix_;
};

void TestInstall::initTestCase() {
    QVERIFY(root_.isValid());
    // The prefix is a usr folder inside the root, not the root itself, because metainfo() hands
    // the root to a validator that expects a system tree with usr in it.
    prefix_ = root_.filePath(QStringLiteral("usr"));
    const Run install =
        run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(VOCALIBRUM_BUILD_DIR),
                                            QStringLiteral("--prefix"), prefix_});
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

// Each row is one installed file, and layout() runs once for each. A newly installed file needs a
// row here, and if it goes into one of the folders listed in nothingElseInstalled, an entry there
// too.
void TestInstall::layout_data() {
    QTest::addColumn<QString>("path"); // under the prefix
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("pixels"); // an icon's width and height; 0 for anything else

    QTest::newRow("program") << "bin/vocalibrum" << true << 0;
    QTest::newRow("engine host") << "libexec/vocalibrum/vocalibrum-speech" << true << 0;
    // The modules are shared libraries, not programs to start, so a module installed with an
    // execute bit fails its row.
    for (const char* name : {"pdf", "sound-file", "sound-output", "zip"})
        QTest::addRow("%s module", name)
            << QStringLiteral("libexec/vocalibrum/libvocalibrum-%1.so").arg(name) << false << 0;
    for (const char* name : {"invisible.acs", "glukdig.txt", "vocalibrum.html"})
        QTest::newRow(name) << QStringLiteral("share/vocalibrum/") + name << false << 0;
    QTest::newRow("desktop entry") << "share/applications/" + Id + ".desktop" << false << 0;
    QTest::newRow("metainfo") << "share/metainfo/" + Id + ".metainfo.xml" << false << 0;
    // The first arg fills both %1 places: size 48 gives share/icons/hicolor/48x48/apps/, then Id
    // and .png, and the image itself must be 48 by 48.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("icon %d", size)
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(Id) << false << size;
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + Id + ".svg" << false << 0;
    QTest::newRow("manual page") << "share/man/man1/vocalibrum.1.gz" << false << 0;
    QTest::newRow("copyright") << "share/doc/vocalibrum/copyright" << false << 0;
    QTest::newRow("changelog") << "share/doc/vocalibrum/changelog.gz" << false << 0;
}

void TestInstall::layout() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    QFETCH(int, pixels);
    const QFileInfo file(QDir(prefix_).filePath(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    // Compared both ways: a program without its execute bit fails, and so does a data file that
    // has one.
    QCOMPARE(file.isExecutable(), executable);
    // The files are installed by one user and used by others, so read permission for the owner
    // alone is not enough.
    QVERIFY(file.permissions() & QFile::ReadOther);
    // An image that cannot be decoded has size 0 by 0 and fails here as well. The scalable icon
    // has 0 pixels in its row and skips this.
    if (pixels > 0)
        QCOMPARE(QImage(file.filePath()).size(), QSize(pixels, pixels));
}

void TestInstall::nothingElseInstalled() {
    // No test, benchmark or helper program beside the program.
    QCOMPARE(QDir(prefix_ + QStringLiteral("/bin")).entryList(QDir::Files), QStringList{"vocalibrum"});
    // entryList sorts by name, so the expected names must stay in alphabetical order.
    QCOMPARE(QDir(prefix_ + QStringLiteral("/libexec/vocalibrum")).entryList(QDir::Files),
             (QStringList{"libvocalibrum-pdf.so", "libvocalibrum-sound-file.so",
                          "libvocalibrum-sound-output.so", "libvocalibrum-zip.so", "vocalibrum-speech"}));
    QCOMPARE(QDir(prefix_ + QStringLiteral("/share/vocalibrum")).entryList(QDir::Files),
             (QStringList{"glukdig.txt", "invisible.acs", "vocalibrum.html"}));
}

void TestInstall::desktopEntry() {
    const QString entry = prefix_ + QStringLiteral("/share/applications/") + Id + QStringLiteral(".desktop");
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
    // The validator can print warnings and still exit with 0; asking for empty output makes those
    // fail too.
    QVERIFY2(validate.exitCode == 0 && validate.output.isEmpty(), validate.output.constData());

    // Each line is cut at its first equals sign, so a value may hold more of them, and a key keeps
    // its language: Name[ru] is separate from Name. Group headings, comments and blank lines
    // without an equals sign give -1 and are left out.
    QMap<QString, QString> keys;
    for (const QString& line : QString::fromUtf8(readFile(entry)).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    QCOMPARE(keys.value("Name"), QStringLiteral("Vocalibrum"));
    QVERIFY(!keys.value("Name[ru]").isEmpty());
    QCOMPARE(keys.value("Exec"), QStringLiteral("vocalibrum %F"));
    // The icon is looked up by name in the theme, so this must be the base name of the icon files
    // that layout() checks.
    QCOMPARE(keys.value("Icon"), Id);
    // Everything the program opens.
    const QStringList types = keys.value("MimeType").split(u';', Qt::SkipEmptyParts);
    // Further types in the entry are allowed; only a missing one fails, and the message names it.
    for (const char* type :
         {"text/plain", "application/x-fictionbook+xml", "application/x-zip-compressed-fb2",
          "application/epub+zip", "text/html", "application/xhtml+xml",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
          "application/vnd.oasis.opendocument.text", "application/rtf", "application/pdf"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

void TestInstall::metainfo() {
    const QString file = prefix_ + QStringLiteral("/share/metainfo/") + Id + QStringLiteral(".metainfo.xml");
    // Without the network the links in the metainfo are not fetched, so the result depends on the
    // file alone.
    const Run validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
    QVERIFY2(validate.exitCode == 0, validate.output.constData());
    // The tree as a software centre reads it: the metainfo's entry, icons and launcher together.
    const Run tree = run(QStringLiteral("appstreamcli"),
                         {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), root_.path()});
    QVERIFY2(tree.exitCode == 0, tree.output.constData());
    const QString text = QString::fromUtf8(readFile(file));
    QVERIFY(
        text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + Id + QStringLiteral(".desktop")));
    // Raising the program's version without adding a release to the metainfo fails here. The
    // closing quote is part of the search, so 1.2 does not match 1.20.
    QVERIFY(text.contains(QStringLiteral("<release version=\"" VOCALIBRUM_VERSION "\"")));
}

void TestInstall::installedProgramRuns() {
    QTemporaryDir home;
    QTemporaryDir runtime;
    // The XDG rules want the runtime folder open to its owner only, with mode 0700.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QProcessEnvironment environment = userEnvironment(home.path(), runtime.path());
    const QString program = prefix_ + QStringLiteral("/bin/vocalibrum");

    QProcess window;
    window.setProcessEnvironment(environment);
    // Forwarded output lands in the test's own log, and no pipe has to be read while the window
    // runs.
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(program, {});
    QVERIFY2(window.waitForStarted(30000), qPrintable(window.errorString()));
    // A failed check returns from the test at once, so the guard is what ends the window then. It
    // is declared after both folders and so runs before they are deleted. After the normal exit
    // below there is nothing left to kill.
    const auto stop = qScopeGuard([&] {
        window.kill();
        window.waitForFinished(30000);
    });
    // Once the window listens for later starts, a later start is answered as soon as the window's event
    // loop runs: its startup went through.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(runtime.path()).entryList({QStringLiteral("vocalibrum-*")}, QDir::System).isEmpty(), 60000);
    // It gets the same environment because it finds the running window through the runtime folder;
    // with another one it would start as a first window and not return.
    const Run later = run(program, {}, QString(), environment);
    QVERIFY2(later.exitCode == 0, later.output.constData());
    QCOMPARE(window.state(), QProcess::Running);

    // Its files from the data folder, its engine host from libexec, the user's dictionary copied to
    // the user's folder.
    QCOMPARE(readFile(home.filePath(QStringLiteral(".local/share/Vocalibrum/glukdig.txt"))),
             readFile(prefix_ + QStringLiteral("/share/vocalibrum/glukdig.txt")));
    // The host may start some time after the window, hence the repeated look. Comparing the full
    // path shows that it is the installed host and not one from the build folder.
    QTRY_VERIFY_WITH_TIMEOUT(childExecutables(window.processId())
                                 .contains(prefix_ + QStringLiteral("/libexec/vocalibrum/vocalibrum-speech")),
                             30000);

    // A process that SIGTERM simply kills counts as crashed, so a normal exit with code 0 shows
    // that the program caught the signal and closed in order.
    QCOMPARE(::kill(pid_t(window.processId()), SIGTERM), 0);
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    // Read after the process has ended, so settings written while closing are counted.
    QVERIFY(readFile(home.filePath(QStringLiteral(".config/Vocalibrum/Vocalibrum.ini"))).contains("Top="));

    // Saving speech from a terminal finds the same files and engine host, without a display.
    QProcessEnvironment bare = environment;
    bare.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QFile book(home.filePath(QStringLiteral("book.txt")));
    QVERIFY(book.open(QIODevice::WriteOnly));
    book.write(QStringLiteral("Короткая книга. Из двух предложений.").toUtf8());
    // Closing flushes the buffered text; the program started next could otherwise read an empty
    // book.
    book.close();
    const QString sound = home.filePath(QStringLiteral("book.wav"));
    const Run saved = run(program, {QStringLiteral("--export"), book.fileName(), QStringLiteral("-o"), sound},
                          QString(), bare);
    QVERIFY2(saved.exitCode == 0, saved.output.constData());
    // A WAV header takes only some dozens of bytes, so a file of this size holds samples as well.
    QVERIFY(QFileInfo(sound).size() > 10000);
}

void TestInstall::debianPackage() {
    QTemporaryDir packages;
    // CPack takes its configuration from the working folder, hence the build folder; -B sends the
    // package to the temporary one.
    const Run cpack =
        run(QStringLiteral(CPACK_COMMAND),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages.path()},
            QStringLiteral(VOCALIBRUM_BUILD_DIR));
    QVERIFY2(cpack.exitCode == 0, cpack.output.constData());
    const QStringList debs = QDir(packages.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one package: a split into components would give several, and the checks below look
    // at the first.
    QCOMPARE(debs.size(), 1);
    const QString deb = packages.filePath(debs.first());

    // What it needs is declared: the libraries it links, found by dpkg-shlibdeps, and the voice data.
    const Run depends =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // The names are searched as parts of the whole field, so versions and suffixes do not matter:
    // libqt6widgets6t64 (>= 6.4) still satisfies libqt6widgets6.
    for (const char* package : {"libqt6widgets6", "libqt6multimedia6", "libespeak-ng1", "espeak-ng-data",
                                "libquazip1-qt6", "libpoppler-qt6", "libsndfile1", "libsoxr0", "libc6"})
        QVERIFY2(depends.output.contains(package), depends.output.constData());

    // Unpacked anywhere, the program runs from there.
    const QString unpacked = packages.filePath(QStringLiteral("root"));
    // This only unpacks the files: it needs no root rights, runs no package scripts and installs
    // no dependencies, so the libraries must already be on the machine.
    const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, unpacked});
    QVERIFY2(extract.exitCode == 0, extract.output.constData());
    // No display is needed for it.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        bare.remove(QLatin1String(name));
    const Run version =
        run(unpacked + QStringLiteral("/usr/bin/vocalibrum"), {QStringLiteral("--version")}, QString(), bare);
    QVERIFY2(version.exitCode == 0, version.output.constData());
    QVERIFY2(version.output.contains("Vocalibrum " VOCALIBRUM_VERSION), version.output.constData());

    // Debian's own checks find nothing worse than a remark.
    const Run lintian =
        run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb});
    // Tags below a warning are still printed but leave the exit code at 0.
    QVERIFY2(lintian.exitCode == 0, lintian.output.constData());
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"
