/*
 * Runs SystemProgramStarter against a real shell script that plays the desktop's opener. A test
 * builds an Opener, gives its path to the starter, and then steers the child through files in the
 * script's folder: the record shows which arguments arrived, and the go file lets the script end.
 * Failures to start are thrown at once, while failures of a started opener come later through a
 * callback tied to a context object, so the tests must let events run. The count of running
 * openers is static, and each test ends by seeing it at zero.
 */
#include "core/runtime_error.h"
#include "platform/program_starter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An opener script in a folder of its own: it writes down its arguments one per line, waits until the
// test lets it go, then exits with the code given.
struct Opener {
    // If the script cannot be opened for writing, ready stays false, so a test checks it before
    // using the script.
    explicit Opener(int exitCode) {
        QFile script(path());
        if (!script.open(QIODevice::WriteOnly))
            return;
        // The record is written under a temporary name and then renamed, so a test that sees it
        // can read it whole. Its first line is the argument count, which would give away a path
        // split into words. The wait gives up after 3000 rounds of 0.05 s, about 150 s, so an
        // aborted test leaves no script behind for good.
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           "printf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\n"
                           "mv '%1.tmp' '%1'\n"
                           "n=0\n"
                           "while [ ! -e '%2' ] && [ $n -lt 3000 ]; do sleep 0.05; n=$((n+1)); done\n"
                           "exit %3\n")
                .arg(record(), go())
                .arg(exitCode)
                .toUtf8());
        // Closing flushes the text and gives up the write handle; Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        ready = script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir.filePath(QStringLiteral("opener")); }
    QString record() const { return dir.filePath(QStringLiteral("record")); }
    QString go() const { return dir.filePath(QStringLiteral("go")); }
    // Only the existence of the file counts, so it stays empty. Called before the start, it makes
    // the script end without waiting.
    bool letGo() const {
        QFile file(go());
        return file.open(QIODevice::WriteOnly);
    }

    // Removes the folder, script included, when the Opener is destroyed.
    QTemporaryDir dir;
    bool ready = false;
};

} // namespace

class TestProgramStarter : public QObject {
    Q_OBJECT
private slots:
    void startsWithoutShellOrWaiting();
    void openerThatCannotStart();
    void openerThatFindsNoViewer_data();
    void openerThatFindsNoViewer();
    void reportGoesWithItsContext();
};

void TestProgramStarter::startsWithoutShellOrWaiting() {
    Opener opener(0);
    QVERIFY(opener.ready);
    // A shell would split this path at the space and the semicolon and run the touch command. The
    // document itself is never created: only the argument matters.
    const QString path =
        opener.dir.filePath(QStringLiteral("My Programs/a;b $(touch injected) 'q'/vocalibrum.html"));

    SystemProgramStarter starter(opener.path());
    QObject context;
    QStringList failures;
    starter.openDocument(path, &context, [&](const QString& reason) { failures << reason; });
    // Back before the opener could finish: it waits for the test.
    QCOMPARE(SystemProgramStarter::runningOpeners(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(opener.record()), 30000);
    QFile recorded(opener.record());
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recorded.readAll()), QStringLiteral("1\n") + path + QLatin1Char('\n'));
    // The name is relative, so this looks in the test's own working directory.
    QVERIFY(!QFile::exists(QStringLiteral("injected")));

    QVERIFY(opener.letGo());
    QTRY_COMPARE_WITH_TIMEOUT(SystemProgramStarter::runningOpeners(), 0, 30000);
    // A report may still be queued when the count reaches zero; it gets its chance to arrive
    // before the list is checked.
    QCoreApplication::processEvents();
    QCOMPARE(failures, QStringList());
}

void TestProgramStarter::openerThatCannotStart() {
    QTemporaryDir dir;
    // The folder exists but the opener does not, so the start itself fails and the error reaches
    // the caller without a callback.
    SystemProgramStarter starter(dir.filePath(QStringLiteral("no-such-opener")));
    try {
        starter.openDocument(dir.filePath(QStringLiteral("vocalibrum.html")));
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), int(RuntimeError::FileNotFound));
        QVERIFY2(error.description().contains(QStringLiteral("no-such-opener")),
                 qPrintable(error.description()));
    }
    QCOMPARE(SystemProgramStarter::runningOpeners(), 0);
}

// Each exit code has a wording of its own; only a fragment is compared, because the full reason
// also names the file.
void TestProgramStarter::openerThatFindsNoViewer_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("no program for the file") << 3 << "Не найдено программы, которая может показать файл";
    QTest::newRow("no such file") << 2 << "не нашла файл";
    QTest::newRow("the viewer failed") << 4 << "не смогла показать файл";
}

void TestProgramStarter::openerThatFindsNoViewer() {
    QFETCH(int, exitCode);
    QFETCH(QString, reasonPart);

    Opener opener(exitCode);
    QVERIFY(opener.ready);
    // Released before it starts, the script exits on its first look at the go file.
    QVERIFY(opener.letGo());
    SystemProgramStarter starter(opener.path());
    QObject context;
    QStringList failures;
    const QString path = opener.dir.filePath(QStringLiteral("vocalibrum.html"));
    starter.openDocument(path, &context, [&](const QString& reason) { failures << reason; });

    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 30000);
    QVERIFY2(failures[0].contains(reasonPart) && failures[0].contains(path), qPrintable(failures[0]));
    // No waiting here: the opener must already be off the count when its failure is reported.
    QCOMPARE(SystemProgramStarter::runningOpeners(), 0);
}

void TestProgramStarter::reportGoesWithItsContext() {
    // Code 3 normally brings a report, so an empty list at the end can only come from the lost
    // context.
    Opener opener(3);
    QVERIFY(opener.ready);
    SystemProgramStarter starter(opener.path());
    QStringList failures;
    {
        // The context dies while the script still waits for the go file, so the exit surely comes
        // after it.
        QObject context;
        starter.openDocument(opener.dir.filePath(QStringLiteral("vocalibrum.html")), &context,
                             [&](const QString& reason) { failures << reason; });
    }
    QVERIFY(opener.letGo());
    QTRY_COMPARE_WITH_TIMEOUT(SystemProgramStarter::runningOpeners(), 0, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(failures, QStringList());
}

QTEST_GUILESS_MAIN(TestProgramStarter)
#include "tst_program_starter.moc"
