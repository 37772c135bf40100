// Where the program finds its files: beside the executable in a build tree or a portable copy; in the
// data folder when installed, with the files the user changes in a folder of the user's own.

#include "core/runtime_error.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/program_folders.h"
#include "reading/pronunciation_dictionary.h"
#include "support/file_system_faults.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An installed tree under root: the executable's folder and the data folder with the program's files.
struct InstalledTree {
    QTemporaryDir root;
    QString bin = root.filePath(QStringLiteral("usr/bin"));
    QString data = QDir::cleanPath(QDir(bin).filePath(installedLayoutFromBin().dataFromBin));
    QString host = QDir::cleanPath(QDir(bin).filePath(installedLayoutFromBin().hostFromBin)) +
                   QStringLiteral("/vocalibrum-speech");

    InstalledTree() {
        QDir().mkpath(bin);
        QDir().mkpath(data);
        const QDir build(QCoreApplication::applicationDirPath());
        for (const QString name : {"invisible.acs", "glukdig.txt", "vocalibrum.html"})
            QFile::copy(build.filePath(name), QDir(data).filePath(name));
    }
};

} // namespace

class TestProgramFolders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startFolder_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(startFolder_); }

    void located_data();
    void located();
    void seeding();
    void seedingFails_data();
    void seedingFails();
    void installedProgramStarts();

private:
    QString startFolder_;
};

void TestProgramFolders::located_data() {
    QTest::addColumn<QString>("layout");
    QTest::newRow("build tree or portable copy") << "beside";
    QTest::newRow("installed") << "installed";
    // A portable copy unpacked into a prefix that also has an installed program keeps to its own files.
    QTest::newRow("copy in an installed prefix") << "both";
    QTest::newRow("no files anywhere") << "none";
}

void TestProgramFolders::located() {
    QFETCH(QString, layout);
    InstalledTree tree;
    const QString user = tree.root.filePath(QStringLiteral("home/.local/share/Vocalibrum"));
    if (layout == "beside" || layout == "both")
        QFile::copy(QDir(tree.data).filePath("invisible.acs"), QDir(tree.bin).filePath("invisible.acs"));
    if (layout == "beside" || layout == "none")
        QVERIFY(QDir(tree.data).removeRecursively());

    const ProgramFolders folders = locateProgramFolders(tree.bin, user);
    if (layout == "installed") {
        QCOMPARE(folders.programFolder, user);
        QCOMPARE(folders.dataFolder, tree.data);
        QCOMPARE(folders.engineHost, tree.host);
        QVERIFY(folders.installed);
    } else {
        QCOMPARE(folders.programFolder, tree.bin);
        QCOMPARE(folders.dataFolder, tree.bin);
        QCOMPARE(folders.engineHost, tree.bin + QStringLiteral("/vocalibrum-speech"));
        QVERIFY(!folders.installed);
    }
}

void TestProgramFolders::seeding() {
    InstalledTree tree;
    const QString user = tree.root.filePath(QStringLiteral("home/.local/share/Vocalibrum"));
    const QString dictionary = user + QStringLiteral("/glukdig.txt");
    {
        const ScopedUmask umask(022);
        seedProgramFolder(user, tree.data);
    }
    QCOMPARE(readWholeFile(dictionary), readWholeFile(tree.data + QStringLiteral("/glukdig.txt")));
    // The folder holds pasted texts: the user's alone.
    QCOMPARE(modeOf(user), 0700);
    QCOMPARE(modeOf(dictionary), 0600);
    // Later starts keep the user's edits.
    writeFile(dictionary, "кот=кошка\n");
    seedProgramFolder(user, tree.data);
    QCOMPARE(readWholeFile(dictionary), QByteArray("кот=кошка\n"));
    // A folder that is its own data folder gets nothing.
    seedProgramFolder(tree.data, tree.data);
    QCOMPARE(QDir(tree.data).entryList(QDir::Files).size(), 3);
}

void TestProgramFolders::seedingFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("a file where the folder goes") << "file in the way";
    QTest::newRow("no default dictionary") << "no dictionary";
}

void TestProgramFolders::seedingFails() {
    QFETCH(QString, fault);
    InstalledTree tree;
    const QString user = tree.root.filePath(QStringLiteral("home/Vocalibrum"));
    if (fault == "file in the way")
        writeFile(user, "x");
    else
        QVERIFY(QFile::remove(tree.data + QStringLiteral("/glukdig.txt")));
    try {
        seedProgramFolder(user, tree.data);
        QFAIL("no failure");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), int(RuntimeError::PathFileAccess));
        QVERIFY2(error.description().contains(user), qPrintable(error.description()));
    }

    // At startup that ends the program before the window shows, naming the folder.
    TemporaryConfig config;
    StartedForm form(user, nullptr, nullptr, tree.data);
    QVERIFY(!form.load());
    QCOMPARE(form.messages.shown.size(), size_t(1));
    QVERIFY(form.messages.shown.at(0).text.contains(user));
}

void TestProgramFolders::installedProgramStarts() {
    InstalledTree tree;
    TemporaryConfig config;
    const QString user = tree.root.filePath(QStringLiteral("home/.local/share/Vocalibrum"));
    writeFile(tree.data + QStringLiteral("/glukdig.txt"), "кот=кошка\n");
    {
        StartedForm form(user, nullptr, nullptr, tree.data);
        QVERIFY(form.load());
        QCOMPARE(QDir::currentPath(), user);
        QCOMPARE(form->dictionary().DictWords, QStringList{QStringLiteral("кот")});
        QCOMPARE(form->dataFolder(), tree.data);
        form.paste(QStringLiteral("Вставленный текст."));
        form->close();
        QVERIFY(form.messages.shown.empty());
    }
    // What the user's program writes goes to the user's folder; the data folder stays as installed.
    QCOMPARE(readWholeFile(user + QStringLiteral("/Clipboard.txt")), QByteArray("Вставленный текст."));
    QCOMPARE(QDir(tree.data).entryList(QDir::Files).size(), 3);
}

QTEST_MAIN(TestProgramFolders)
#include "tst_program_folders.moc"
