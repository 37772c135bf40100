/*
 * Checks how voice and volume survive on disk, first through AgentSettings alone and then through
 * a whole Agent. The tests compare the file's exact bytes and permissions, feed in hand-written
 * files, and make writes fail with a file size limit or a folder in the file's place. A failed
 * write must leave the older file as it was and reach the user as one message, however many
 * changes follow.
 */
#include "reading/agent/agent.h"
#include "reading/agent/agent_settings.h"
#include "support/file_system_faults.h"
#include "support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSlider>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
} // namespace

// The agent's own settings file: plain strings, written whole or not at all, for the user alone.
class TestAgentSettings : public QObject {
    Q_OBJECT
private slots:
    void storedFile();
    void valuesAsWritten_data();
    void valuesAsWritten();
    void failedWriteIsToldOnce();
    void agentTellsTheUser();
};

void TestAgentSettings::storedFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("agent.ini"));
    {
        // Under this umask an ordinary new file would get 0666 & ~022 = 0644, so the 0600 expected
        // below has to come from the settings code itself.
        const ScopedUmask umask(022);
        AgentSettings settings(path);
        settings.setVoice(QStringLiteral("zle/ru"));
        settings.setVolume(40);
    }
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(readWholeFile(path), QByteArray("[General]\nvoice=zle/ru\nvolume=40\n"));
    const AgentSettings again(path);
    QCOMPARE(again.voice(), QStringLiteral("zle/ru"));
    QCOMPARE(again.volume(), 40);
}

void TestAgentSettings::valuesAsWritten_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<int>("volume");

    QTest::newRow("written by an earlier version")
        << QByteArray("[General]\nvoice=gmw/en\nvolume=55\n") << "gmw/en" << 55;
    // A volume of 250 reads back as 100, the same result as for text that is no number, and a
    // voice absent from the file reads as an empty string.
    QTest::newRow("out of range") << QByteArray("[General]\nvolume=250\n") << "" << 100;
    QTest::newRow("not a number") << QByteArray("[General]\nvolume=loud\n") << "" << 100;
    // Qt's INI reader would decode these into objects.
    QTest::newRow("typed values")
        << QByteArray("[General]\nvoice=@ByteArray(zle/ru)\nvolume=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n")
        << "" << 100;
    // The section header is never closed and the last line has no equals sign, yet the voice
    // between them is still read, without its quotes, while the volume falls back to 100.
    QTest::newRow("damaged") << QByteArray("\xff\xfe[General\nvoice=\"zle/ru\"\n\x01volume") << "zle/ru"
                             << 100;
}

void TestAgentSettings::valuesAsWritten() {
    QFETCH(QByteArray, file);
    QFETCH(QString, voice);
    QFETCH(int, volume);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("agent.ini"));
    writeFile(path, file);
    const AgentSettings settings(path);
    QCOMPARE(settings.voice(), voice);
    QCOMPARE(settings.volume(), volume);
}

void TestAgentSettings::failedWriteIsToldOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("agent.ini"));
    // The long voice makes the file 628 bytes, so a complete rewrite cannot fit under the 300-byte
    // limit set below.
    const QByteArray older = "[General]\nvoice=" + QByteArray(600, 'v') + "\nvolume=100\n";
    writeFile(path, older);
    AgentSettings settings(path);
    QStringList reports;
    settings.setFailureReport([&](const QString& message) { reports.append(message); });

    {
        // Room for QSettings' lock file, not for the settings: a full disk.
        const FileSizeLimit limit(300);
        // A dragged slider writes at every step.
        for (int volume : {90, 80, 70})
            settings.setVolume(volume);
    }
    // Three writes failed, at 90, 80 and 70, but only the first is reported.
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.front().contains(path), qPrintable(reports.front()));
    // The older content is intact to the byte, so a failed write neither truncates the file nor
    // leaves part of the new text in it.
    QCOMPARE(readWholeFile(path), older);

    // Once a write lands again, the next failure is told again.
    settings.setVolume(60);
    // A fresh object has to take 60 from the disk; asking the same object could just return the
    // value it holds in memory.
    QCOMPARE(AgentSettings(path).volume(), 60);
    {
        const FileSizeLimit limit(300);
        settings.setVolume(50);
    }
    // The successful write of 60 ended the silence, so the failure at 50 adds a second report to
    // the first.
    QCOMPARE(reports.size(), 2);
}

void TestAgentSettings::agentTellsTheUser() {
    QTemporaryDir dir;
    AgentOptions options;
    options.output = AgentOptions::Output::Null;
    options.settingsFile = dir.filePath(QStringLiteral("agent.ini"));
    QVERIFY(QDir().mkdir(options.settingsFile)); // a folder where the file is expected
    Agent agent(options);
    QStringList notices;
    connect(&agent, &Agent::notice, this, [&](const QString& text) { notices.append(text); });

    agent.PropertySheet().setVisible(true);
    QSlider* volume = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("AgentOptionsDialog"))
            volume = window->findChild<QSlider*>(QStringLiteral("volume"));
    }
    QVERIFY(volume);
    // No event loop runs between this change and the count below, so the notice has to arrive
    // while the slider's change is being handled, and closing the window must not add another.
    volume->setValue(30);
    agent.PropertySheet().setVisible(false);
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.front().contains(options.settingsFile), qPrintable(notices.front()));
}

QTEST_MAIN(TestAgentSettings)
#include "tst_agent_settings.moc"
