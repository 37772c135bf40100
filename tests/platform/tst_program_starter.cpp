#include "core/runtime_error.h"
#include "platform/program_starter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProgramStarter : public QObject {
    Q_OBJECT
private slots:
    void startsWithoutShellOrWaiting();
    void openerThatCannotStart();
};

void TestProgramStarter::startsWithoutShellOrWaiting() {
    // An opener that writes down its arguments one per line and then lingers.
    QTemporaryDir dir;
    const QString opener = dir.filePath(QStringLiteral("opener"));
    const QString record = dir.filePath(QStringLiteral("record"));
    {
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\nsleep 2\n")
                .arg(record)
                .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString path =
        dir.filePath(QStringLiteral("My Programs/a;b $(touch injected) 'q'/vocalibrum.html"));

    SystemProgramStarter starter(opener);
    QElapsedTimer timer;
    timer.start();
    starter.OpenDocument(path);
    QVERIFY2(timer.elapsed() < 1500, "waited for the viewer");

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recorded.readAll()), QStringLiteral("1\n") + path + QLatin1Char('\n'));
    QVERIFY(!QFile::exists(QStringLiteral("injected")));
}

void TestProgramStarter::openerThatCannotStart() {
    QTemporaryDir dir;
    SystemProgramStarter starter(dir.filePath(QStringLiteral("no-such-opener")));
    try {
        starter.OpenDocument(dir.filePath(QStringLiteral("vocalibrum.html")));
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), int(RuntimeError::FileNotFound));
        QVERIFY2(error.description().contains(QStringLiteral("no-such-opener")),
                 qPrintable(error.description()));
    }
}

QTEST_GUILESS_MAIN(TestProgramStarter)
#include "tst_program_starter.moc"
