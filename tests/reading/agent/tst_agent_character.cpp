/*
 * Checks how the agent loads a character file and which voice ids the character accepts. The file
 * that belongs to the program is read first by the parser alone and then through an Agent; damaged
 * files must raise a RuntimeError that names the path and must leave no character behind. For
 * voices, a known id is set and read back, while a refused one must not disturb the id set before
 * it. The good character file is expected beside the test executable.
 */
#include "core/runtime_error.h"
#include "reading/agent/agent.h"
#include "reading/agent/character_file.h"
#include "reading/agent/tts_modes.h"
#include "support/temporary_config.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

// Loading the character and choosing its voice.
class TestAgentCharacter : public QObject {
    Q_OBJECT
private slots:
    void programCharacterLoads();
    void badFileFails_data();
    void badFileFails();
    void unknownCharacterFails();
    void ttsMode_data();
    void ttsMode();

private:
    // Shared by all tests and data rows, so files written by one row are still there for the next.
    TemporaryConfig config_;
};

void TestAgentCharacter::programCharacterLoads() {
    // Parsed without an agent, so that wrong contents show up apart from a failure to register the
    // character.
    const CharacterProfile profile =
        loadCharacterFile(QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
    QCOMPARE(profile.voice, QStringLiteral("ru"));
    QCOMPARE(profile.speed, 70);
    QCOMPARE(profile.pitch, 80);

    AgentOptions options;
    // Keeps the agent's settings inside the temporary folder.
    options.settingsFile = config_.path() + QStringLiteral("/agent.ini");
    Agent agent(options);
    agent.Characters().Load(QStringLiteral("my character"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
    QVERIFY(agent.Characters().item(QStringLiteral("my character")));
}

// Only a missing file gives FileNotFound; a file that is there but unusable gives PathFileAccess.
// The last row is sized to the byte: 30 for the first line, 1 for the #, 65497 x's and a line end
// make 65529, and "speed=7" fills 65536. A reader that simply cut the file there would accept a
// wrong speed.
void TestAgentCharacter::badFileFails_data() {
    QTest::addColumn<QByteArray>("content"); // empty name below: no file at all
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("number");

    // The content is as empty as in the next row; the exists flag is what tells the two apart.
    QTest::newRow("missing") << QByteArray() << false << int(RuntimeError::FileNotFound);
    QTest::newRow("empty") << QByteArray() << true << int(RuntimeError::PathFileAccess);
    QTest::newRow("not a character file")
        << QByteArray("voice=ru\n") << true << int(RuntimeError::PathFileAccess);
    // The E is written as \x45 because "\x7fE" would be read as a single escape. The length is
    // given, so the bytes are taken as they are.
    QTest::newRow("binary") << QByteArray("\x7f\x45LF\x02\x01", 6) << true
                            << int(RuntimeError::PathFileAccess);
    // From here on the first line is correct, so the refusal must come from what follows it.
    QTest::newRow("line without equals") << QByteArray("format=vocalibrum-character 1\nvoice ru\n") << true
                                         << int(RuntimeError::PathFileAccess);
    QTest::newRow("unknown key") << QByteArray("format=vocalibrum-character 1\ncolour=red\n") << true
                                 << int(RuntimeError::PathFileAccess);
    QTest::newRow("bad number") << QByteArray("format=vocalibrum-character 1\nspeed=fast\n") << true
                                << int(RuntimeError::PathFileAccess);
    // 900 is a proper number, so this needs a range check besides the parsing.
    QTest::newRow("number out of range") << QByteArray("format=vocalibrum-character 1\nvolume=900\n") << true
                                         << int(RuntimeError::PathFileAccess);
    // 64 KB end in "speed=7": not read as speed 7.
    QTest::newRow("larger than 64 KB")
        << QByteArray("format=vocalibrum-character 1\n#" + QByteArray(65497, 'x') + "\nspeed=70\n") << true
        << int(RuntimeError::PathFileAccess);
}

void TestAgentCharacter::badFileFails() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(int, number);
    // Named after the row, for example "bad number.acs", so no row finds a file left by another
    // and the missing one is really missing.
    const QString path = config_.path() + QStringLiteral("/%1.acs").arg(QTest::currentDataTag());
    if (exists) {
        // The file goes out of scope before Load, which closes it and puts its content on disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Agent agent;
    try {
        agent.Characters().Load(QStringLiteral("my character"), path);
        QFAIL("loaded");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), number);
        QVERIFY2(error.description().contains(path), qPrintable(error.description()));
    }
    // A failed load must not leave a half-made character under the name.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, agent.Characters().item(QStringLiteral("my character")));
}

void TestAgentCharacter::unknownCharacterFails() {
    Agent agent;
    // An unknown name raises an error rather than giving a null pointer, so callers need not test
    // the result of item().
    QVERIFY_THROWS_EXCEPTION(RuntimeError, agent.Characters().item(QStringLiteral("nobody")));
}

// Letter case does not matter in an id, but the braces do.
void TestAgentCharacter::ttsMode_data() {
    QTest::addColumn<QString>("modeId");
    QTest::addColumn<bool>("known");
    QTest::newRow("as the program sets it") << kRussianTtsModeId << true;
    QTest::newRow("upper case") << kRussianTtsModeId.toUpper() << true;
    QTest::newRow("lower case") << kRussianTtsModeId.toLower() << true;
    QTest::newRow("unknown") << QStringLiteral("{00000000-0000-0000-0000-000000000000}") << false;
    QTest::newRow("without braces") << kRussianTtsModeId.mid(1, kRussianTtsModeId.size() - 2) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAgentCharacter::ttsMode() {
    QFETCH(QString, modeId);
    QFETCH(bool, known);
    Agent agent;
    agent.Characters().Load(QStringLiteral("c"),
                            QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
    AgentCharacter* character = agent.Characters().item(QStringLiteral("c"));
    if (known) {
        character->setTTSModeID(modeId);
        // The id comes back exactly as it was given: one set in upper case is not rewritten to the
        // usual form.
        QCOMPARE(character->TTSModeID(), modeId);
        QCOMPARE(voiceForTtsMode(modeId), QStringLiteral("ru"));
        return;
    }
    // A known id goes in first, so there is a value that the refused one could wrongly replace.
    character->setTTSModeID(kRussianTtsModeId);
    try {
        character->setTTSModeID(modeId);
        QFAIL("accepted");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), int(RuntimeError::InvalidPropertyValue));
    }
    // A refused id leaves the voice as it was.
    QCOMPARE(character->TTSModeID(), kRussianTtsModeId);
}

QTEST_MAIN(TestAgentCharacter)
#include "tst_agent_character.moc"
