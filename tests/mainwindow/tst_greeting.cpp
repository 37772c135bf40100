/*
 * Tests the greeting built from the owner and organization names in the registry, from the bare
 * string up to what a started window speaks. The table tests fill an in-memory registry, compare
 * the text from greetingText, then check through a callback that speakGreeting passes on the same
 * text or, on an error, nothing. The last test loads a whole form with bookmark tags hidden in the
 * names and reads a document to prove that they do not disturb the reading.
 */
#include "core/runtime_error.h"
#include "document/text_view.h"
#include "mainwindow/greeting.h"
#include "platform/registry_backend.h"
#include "reading/agent/inline_tags.h"
#include "reading/end_of_text.h"
#include "support/program_folder.h"
#include "support/started_form.h"
#include "support/temporary_config.h"

#include <QTest>

namespace {

// These two tags are also the prefix of each request expected in tagsInTheNamesAreNotObeyed, so
// they must equal what a freshly started form puts before its chunks.
const QString speed = QStringLiteral("\\Spd=70\\");
const QString pitch = QStringLiteral("\\Pit=80\\");
const QString currentVersion = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
const QString owner = QStringLiteral("RegisteredOwner");
const QString organization = QStringLiteral("RegisteredOrganization");

} // namespace

class TestGreeting : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void keyThatDoesNotOpen();
    void missingValueSpeaksNothing_data();
    void missingValueSpeaksNothing();
    void linuxBackend();
    void tagsInTheNamesAreNotObeyed_data();
    void tagsInTheNamesAreNotObeyed();
};

void TestGreeting::text_data() {
    QTest::addColumn<QString>("ownerName");
    QTest::addColumn<QString>("organizationName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both names") << QStringLiteral("Иван Петров") << QStringLiteral("ООО Ромашка")
                                << QStringLiteral("Привет Иван Петров из организации ООО Ромашка");
    // Nothing after "из организации" would be said: the greeting ends with the name.
    QTest::newRow("empty organization")
        << QStringLiteral("Иван") << QString() << QStringLiteral("Привет Иван");
    // The owner's trailing space goes when nothing follows it, while in the row with an
    // organization it serves as the separator instead of being doubled.
    QTest::newRow("empty organization, owner ends with a space")
        << QStringLiteral("Иван ") << QString() << QStringLiteral("Привет Иван");
    QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Привет");
    QTest::newRow("owner already ends with a space") << QStringLiteral("Иван ") << QStringLiteral("НИИ")
                                                     << QStringLiteral("Привет Иван из организации НИИ");
    QTest::newRow("empty owner") << QString() << QStringLiteral("НИИ")
                                 << QStringLiteral("Привет из организации НИИ");
    // Backslashes in the names are spoken as spaces, as in the document: no tag of the names' own.
    QTest::newRow("bookmark in the owner") << QStringLiteral("\\mrk=1\\Иван") << QStringLiteral("НИИ")
                                           << QStringLiteral("Привет  mrk=1 Иван из организации НИИ");
    // Each backslash becomes exactly one space and none are merged: the space already there plus
    // the first backslash give two before "Spd", the adjacent pair gives two before "mrk", and the
    // last one leaves a trailing space.
    QTest::newRow("tags in the organization")
        << QStringLiteral("Иван") << QStringLiteral("НИИ \\Spd=190\\\\mrk=2\\")
        << QStringLiteral("Привет Иван из организации НИИ  Spd=190  mrk=2 ");
}

void TestGreeting::text() {
    QFETCH(QString, ownerName);
    QFETCH(QString, organizationName);
    QFETCH(QString, expected);

    MemoryRegistryBackend registry;
    registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, owner, ownerName);
    registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, organization, organizationName);

    const QString greeting = greetingText(speed, pitch, registry);
    QCOMPARE(greeting, speed + pitch + expected);
    // What the agent makes of it: the two tags of ours, then one run of text.
    const QList<SpeechSegment> segments = parseInlineTags(greeting);
    // Speed, pitch and text make three segments; a tag surviving from a name would split the text
    // and raise the count.
    QCOMPARE(segments.size(), 3);
    QCOMPARE(segments.at(2).kind, SpeechSegment::Kind::Text);

    QStringList spoken;
    QVERIFY(speakGreeting(speed, pitch, registry, [&](const QString& text) { spoken << text; }));
    QCOMPARE(spoken, QStringList{speed + pitch + expected});
    // Counted after both calls, so neither may leave a registry key open.
    QCOMPARE(registry.openKeys(), 0);
}

// Nothing is stored, so the key itself is absent. That gives the bare greeting, unlike a key that
// opens but lacks a value, which raises an error.
void TestGreeting::keyThatDoesNotOpen() {
    MemoryRegistryBackend registry;
    QCOMPARE(greetingText(speed, pitch, registry), speed + pitch + QStringLiteral("Привет"));
}

void TestGreeting::missingValueSpeaksNothing_data() {
    QTest::addColumn<QString>("present");
    QTest::newRow("no organization") << owner;
    QTest::newRow("no owner") << organization;
}

// Storing one of the two values makes the key exist, so the failure comes from the other value.
void TestGreeting::missingValueSpeaksNothing() {
    QFETCH(QString, present);
    MemoryRegistryBackend registry;
    registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, present, QStringLiteral("Иван"));

    try {
        greetingText(speed, pitch, registry);
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), 1001);
    }

    // speakGreeting turns the same error into a false result and never calls the callback; the key
    // must be closed on this path too.
    QStringList spoken;
    QVERIFY(!speakGreeting(speed, pitch, registry, [&](const QString& text) { spoken << text; }));
    QVERIFY(spoken.isEmpty());
    QCOMPARE(registry.openKeys(), 0);
}

void TestGreeting::linuxBackend() {
    // The account's own registry stand-in always gives a greeting: the account's name, no organization.
    LinuxRegistryBackend registry;
    const QString text = greetingText(speed, pitch, registry);
    // The account's name differs between machines, so only the shape is compared: the prefix with
    // its space, no organization part, and at least one character after the prefix.
    QVERIFY2(text.startsWith(speed + pitch + QStringLiteral("Привет ")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("из организации")), qPrintable(text));
    QVERIFY2(text.size() > (speed + pitch + QStringLiteral("Привет ")).size(), qPrintable(text));
}

void TestGreeting::tagsInTheNamesAreNotObeyed_data() {
    QTest::addColumn<QString>("ownerName");
    QTest::addColumn<QString>("organizationName");
    // Obeyed, the first would start reading the document by itself, the second end a reading.
    QTest::newRow("bookmark 1 in the owner") << QStringLiteral("Иван\\mrk=1\\") << QStringLiteral("НИИ");
    QTest::newRow("bookmark 2 in the organization") << QStringLiteral("Иван") << QStringLiteral("\\mrk=2\\");
}

void TestGreeting::tagsInTheNamesAreNotObeyed() {
    QFETCH(QString, ownerName);
    QFETCH(QString, organizationName);
    const TemporaryConfig config;
    ProgramFolder folder;
    StartedForm form(folder.path());
    // The names must be in the registry before load(), which queues the greeting.
    form.registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, owner, ownerName);
    form.registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, organization,
                            organizationName);
    QVERIFY(form.load());
    // Connected after load(), so the list holds the requests of the reading and not the
    // greeting's.
    QStringList requests;
    QObject::connect(form->AgentChar, &AgentCharacter::requestAccepted,
                     [&](const QString& text) { requests << text; });
    // Speak while the greeting is still queued: the first chunk waits behind it, and the reading goes
    // through the document as if there had been no greeting.
    form->RTB1->setText(QStringLiteral("Раз. Два."));
    form->CB1_CLICKED(2);
    QTRY_VERIFY_WITH_TIMEOUT(form.messages.texts().contains(EndOfText::Message), 60000);
    const QString tags = speed + pitch;
    // "Раз. Два." gives two lower-cased chunks, each closed by bookmark 1, the second keeping its
    // leading space, and then a request with bookmark 2 alone. An obeyed tag from a name would add
    // or reorder entries.
    QCOMPARE(requests,
             (QStringList{tags + QStringLiteral("раз.\\mrk=1\\"), tags + QStringLiteral(" два.\\mrk=1\\"),
                          tags + QStringLiteral("\\mrk=2\\")}));
    // Exactly one end message: a bookmark 2 taken from the organization would have shown another.
    QCOMPARE(form.messages.texts(), QStringList{EndOfText::Message});
}

QTEST_MAIN(TestGreeting)
#include "tst_greeting.moc"
