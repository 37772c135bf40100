#include "core/runtime_error.h"
#include "mainwindow/greeting.h"
#include "platform/registry_backend.h"

#include <QTest>

namespace {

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
};

void TestGreeting::text_data() {
    QTest::addColumn<QString>("ownerName");
    QTest::addColumn<QString>("organizationName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both names") << QStringLiteral("Иван Петров") << QStringLiteral("ООО Ромашка")
                                << QStringLiteral("Привет Иван Петров из организации ООО Ромашка");
    QTest::newRow("empty organization")
        << QStringLiteral("Иван") << QString() << QStringLiteral("Привет Иван из организации ");
    QTest::newRow("owner already ends with a space") << QStringLiteral("Иван ") << QStringLiteral("НИИ")
                                                     << QStringLiteral("Привет Иван из организации НИИ");
    QTest::newRow("empty owner") << QString() << QStringLiteral("НИИ")
                                 << QStringLiteral("Привет из организации НИИ");
}

void TestGreeting::text() {
    QFETCH(QString, ownerName);
    QFETCH(QString, organizationName);
    QFETCH(QString, expected);

    MemoryRegistryBackend registry;
    registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, owner, ownerName);
    registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, organization, organizationName);

    QCOMPARE(GreetingText(speed, pitch, registry), speed + pitch + expected);

    QStringList spoken;
    QVERIFY(SpeakGreeting(speed, pitch, registry, [&](const QString& text) { spoken << text; }));
    QCOMPARE(spoken, QStringList{speed + pitch + expected});
    QCOMPARE(registry.openKeys(), 0);
}

void TestGreeting::keyThatDoesNotOpen() {
    MemoryRegistryBackend registry;
    QCOMPARE(GreetingText(speed, pitch, registry), speed + pitch + QStringLiteral("Привет из организации "));
}

void TestGreeting::missingValueSpeaksNothing_data() {
    QTest::addColumn<QString>("present");
    QTest::newRow("no organization") << owner;
    QTest::newRow("no owner") << organization;
}

void TestGreeting::missingValueSpeaksNothing() {
    QFETCH(QString, present);
    MemoryRegistryBackend registry;
    registry.setString(RegistryBackend::HKEY_LOCAL_MACHINE, currentVersion, present, QStringLiteral("Иван"));

    try {
        GreetingText(speed, pitch, registry);
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), 1001);
    }

    QStringList spoken;
    QVERIFY(!SpeakGreeting(speed, pitch, registry, [&](const QString& text) { spoken << text; }));
    QVERIFY(spoken.isEmpty());
    QCOMPARE(registry.openKeys(), 0);
}

void TestGreeting::linuxBackend() {
    // The account's own registry stand-in always gives a greeting.
    LinuxRegistryBackend registry;
    const QString text = GreetingText(speed, pitch, registry);
    QVERIFY2(text.startsWith(speed + pitch + QStringLiteral("Привет ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" из организации ")), qPrintable(text));
    QVERIFY2(text.size() > (speed + pitch + QStringLiteral("Привет  из организации ")).size(),
             qPrintable(text));
}

QTEST_GUILESS_MAIN(TestGreeting)
#include "tst_greeting.moc"
