/*
 * Checks the registry answers that LinuxRegistryBackend gives on Linux. Tables cover its two
 * static text conversions and the opening of keys. The query test then walks one handle through
 * open, query and close, watching the type, the size and the buffer as a Windows caller would, and
 * the last test reads the same values through QueryRegistryValue. The owner's text is not fixed
 * here, so its form is checked instead.
 */
#include "mainwindow/registry_reader.h"
#include "platform/registry_backend.h"

#include <QTest>

namespace {

using R = RegistryBackend;
// The one path the tests expect to open, and only under HKEY_LOCAL_MACHINE.
const QString currentVersion = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");

} // namespace

class TestRegistryBackend : public QObject {
    Q_OBJECT
private slots:
    void fullNameFromGecos_data();
    void fullNameFromGecos();
    void toAnsi_data();
    void toAnsi();
    void linuxKeys_data();
    void linuxKeys();
    void linuxQueries();
    void linuxValuesThroughReader();
};

// The name is the part before the first comma. When that part is empty or only blanks, as in "
// ,room 5", the login name passed beside it is the answer.
void TestRegistryBackend::fullNameFromGecos_data() {
    QTest::addColumn<QByteArray>("gecos");
    QTest::addColumn<QString>("fullName");

    QTest::newRow("full entry") << QByteArray("Иван Петров,101,555-1234,,") << QStringLiteral("Иван Петров");
    QTest::newRow("name only") << QByteArray("Anna Smith") << QStringLiteral("Anna Smith");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("ivan");
    QTest::newRow("fields without a name") << QByteArray(",,,") << QStringLiteral("ivan");
    QTest::newRow("blank name") << QByteArray("  ,room 5") << QStringLiteral("ivan");
}

void TestRegistryBackend::fullNameFromGecos() {
    QFETCH(QByteArray, gecos);
    QFETCH(QString, fullName);
    QCOMPARE(LinuxRegistryBackend::fullNameFromGecos(gecos, "ivan"), fullName);
}

void TestRegistryBackend::toAnsi_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("ansi");

    QTest::newRow("ASCII") << QStringLiteral("Anna 1") << QByteArray("Anna 1");
    // The expected bytes are Windows-1251, one for each character. Ё and ё lie apart from the run
    // of the other Russian letters, so they need a check of their own.
    QTest::newRow("Cyrillic") << QStringLiteral("Иван Ёё") << QByteArray("\xC8\xE2\xE0\xED \xA8\xB8");
    QTest::newRow("Ukrainian and signs") << QStringLiteral("Її №€") << QByteArray("\xAF\xBF \xB9\x88");
    // A character without a place in the code page becomes one question mark; the text around it
    // is kept.
    QTest::newRow("missing characters") << QStringLiteral("Zoë 李") << QByteArray("Zo? ?");
    QTest::newRow("outside the basic plane is one character") << QStringLiteral("a😀b") << QByteArray("a?b");
    // Half a pair is also one mark, and the x after it must not be swallowed as the other half.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('x') << QByteArray("?x");
}

void TestRegistryBackend::toAnsi() {
    QFETCH(QString, text);
    QFETCH(QByteArray, ansi);
    QCOMPARE(LinuxRegistryBackend::toAnsi(text), ansi);
}

void TestRegistryBackend::linuxKeys_data() {
    QTest::addColumn<quint64>("root");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<quint32>("access");
    QTest::addColumn<long>("answer");

    QTest::newRow("current version") << quint64(R::HKEY_LOCAL_MACHINE) << currentVersion << R::KEY_READ
                                     << R::ERROR_SUCCESS;
    // Key names ignore letter case, as on Windows.
    QTest::newRow("other letter case")
        << quint64(R::HKEY_LOCAL_MACHINE) << currentVersion.toUpper() << R::KEY_READ << R::ERROR_SUCCESS;
    // This path differs from the known one only in lacking "NT", so a loose match would show here.
    QTest::newRow("consumer family key")
        << quint64(R::HKEY_LOCAL_MACHINE) << QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion")
        << R::KEY_READ << R::ERROR_FILE_NOT_FOUND;
    QTest::newRow("other root") << quint64(R::HKEY_CURRENT_USER) << currentVersion << R::KEY_READ
                                << R::ERROR_FILE_NOT_FOUND;
    // The path and root are those of the first row, so the refusal can come only from the access
    // asked for.
    QTest::newRow("write access") << quint64(R::HKEY_LOCAL_MACHINE) << currentVersion << quint32(0xF003F)
                                  << 5L;
}

void TestRegistryBackend::linuxKeys() {
    QFETCH(quint64, root);
    QFETCH(QString, subKey);
    QFETCH(quint32, access);
    QFETCH(long, answer);

    LinuxRegistryBackend registry;
    R::Handle key = 0;
    QCOMPARE(registry.openKey(R::Handle(root), subKey, access, &key), answer);
    // The handle starts at zero and must stay zero when opening fails.
    QCOMPARE(key != 0, answer == R::ERROR_SUCCESS);
    if (key != 0) {
        QCOMPARE(registry.closeKey(key), R::ERROR_SUCCESS);
        // A closed handle is no longer valid, and closing it again says so.
        QCOMPARE(registry.closeKey(key), R::ERROR_INVALID_HANDLE);
    }
}

void TestRegistryBackend::linuxQueries() {
    LinuxRegistryBackend registry;
    R::Handle key = 0;
    QCOMPARE(registry.openKey(R::HKEY_LOCAL_MACHINE, currentVersion, R::KEY_READ, &key), R::ERROR_SUCCESS);

    // The organization: an empty string, its terminator alone.
    char buffer[16] = {'x', 'x'};
    quint32 type = 0;
    // The size goes in as the room in the buffer and comes back as the bytes used: 16 becomes 1
    // here. The x's put in the buffer beforehand prove that the terminator was really written.
    quint32 size = sizeof buffer;
    QCOMPARE(registry.queryValue(key, QStringLiteral("RegisteredOrganization"), &type, buffer, &size),
             R::ERROR_SUCCESS);
    QCOMPARE(type, quint32(R::REG_SZ));
    QCOMPARE(size, 1u);
    QCOMPARE(buffer[0], '\0');

    // The owner through a buffer too small for it, then through one of the size asked for.
    type = 0;
    // One byte cannot hold even a one-letter name with its terminator, so the call must fail and
    // put the needed size, at least 2, in the same variable.
    size = 1;
    QCOMPARE(registry.queryValue(key, QStringLiteral("RegisteredOwner"), &type, buffer, &size),
             R::ERROR_MORE_DATA);
    QCOMPARE(type, quint32(R::REG_SZ));
    QVERIFY(size >= 2);
    // Filled with x's, so a terminator that was not written would be noticed.
    QByteArray owner(size, 'x');
    QCOMPARE(registry.queryValue(key, QStringLiteral("RegisteredOwner"), &type, owner.data(), &size),
             R::ERROR_SUCCESS);
    QCOMPARE(qsizetype(size), owner.size());
    QVERIFY(owner.endsWith('\0'));
    // Without its last byte the value holds no zero, so it is one string, terminated once.
    QVERIFY(!owner.chopped(1).contains('\0'));

    // A size-only query, then a value that is not there: type and size stay as they were.
    size = 0;
    // A null buffer asks for the size alone. That counts as success even with a size of 0, unlike
    // the too small buffer above.
    QCOMPARE(registry.queryValue(key, QStringLiteral("RegisteredOwner"), &type, nullptr, &size),
             R::ERROR_SUCCESS);
    QCOMPARE(qsizetype(size), owner.size());
    type = 0;
    // An arbitrary mark that shows whether the failed query touched the size.
    size = 7;
    QCOMPARE(registry.queryValue(key, QStringLiteral("ProductName"), &type, buffer, &size),
             R::ERROR_FILE_NOT_FOUND);
    QCOMPARE(type, 0u);
    QCOMPARE(size, 7u);

    QCOMPARE(registry.closeKey(key), R::ERROR_SUCCESS);
    // The owner was found a moment ago, so only the closed handle can explain this failure.
    QCOMPARE(registry.queryValue(key, QStringLiteral("RegisteredOwner"), &type, buffer, &size),
             R::ERROR_INVALID_HANDLE);
}

void TestRegistryBackend::linuxValuesThroughReader() {
    LinuxRegistryBackend registry;
    const QVariant owner = QueryRegistryValue(registry, R::HKEY_LOCAL_MACHINE, currentVersion,
                                              QStringLiteral("RegisteredOwner"));
    QCOMPARE(owner.typeId(), int(QMetaType::QString));
    QVERIFY(!owner.toString().isEmpty());
    // The terminator counted in the raw size must not end up in the string.
    QVERIFY(!owner.toString().contains(QChar(0)));
    const QVariant organization = QueryRegistryValue(registry, R::HKEY_LOCAL_MACHINE, currentVersion,
                                                     QStringLiteral("RegisteredOrganization"));
    // The type tells an empty organization from a value that could not be read, which the text
    // comparison alone might not.
    QCOMPARE(organization.typeId(), int(QMetaType::QString));
    QCOMPARE(organization.toString(), QString());
}

QTEST_GUILESS_MAIN(TestRegistryBackend)
#include "tst_registry_backend.moc"
