/*
 * Checks that registry values of several types, sizes and conditions come back through
 * QueryRegistryValue and the two registered-name functions as expected. A data function fills a
 * table, and the test slot of the matching name runs once for each row with a fresh
 * MemoryRegistryBackend, so values and counters never carry over. Besides the result, the tests
 * read what the backend recorded: keys opened and closed, the access asked for, and the buffer
 * size of each query. That record shows keys closed even when an error is raised, and a second
 * query made only for long values.
 */
#include "core/runtime_error.h"
#include "mainwindow/registry_reader.h"
#include "platform/registry_backend.h"

#include <QTest>

namespace {

using R = RegistryBackend;
const R::Handle HKLM = R::HKEY_LOCAL_MACHINE;
const QString key = QStringLiteral("Software\\Vocalibrum Test");

// The explicit size keeps zero bytes inside the literal; without it QByteArray would stop at the
// first one. The count takes in the terminators written out as \0, but not the one the language
// adds.
QByteArray bytes(const char* data, int size) {
    return QByteArray(data, size);
}

} // namespace

class TestRegistryReader : public QObject {
    Q_OBJECT
private slots:
    void valueTypes_data();
    void valueTypes();
    void longValues_data();
    void longValues();
    void unsupportedTypes_data();
    void unsupportedTypes();
    void missingValue();
    void keyThatDoesNotOpen_data();
    void keyThatDoesNotOpen();
    void registeredNames_data();
    void registeredNames();
};

void TestRegistryReader::valueTypes_data() {
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariant>("expected");

    // Six characters and a terminator make 7 bytes. Ё is 0xA8, apart from the other Russian
    // letters at 0xC0 to 0xFF, so a conversion that merely adds an offset would fail here.
    QTest::newRow("string in Windows-1251")
        << quint32(R::REG_SZ) << bytes("\xC8\xE2\xE0\xED \xA8\0", 7) << QVariant(QStringLiteral("Иван Ё"));
    QTest::newRow("expandable string stays unexpanded")
        << quint32(R::REG_EXPAND_SZ) << bytes("%HOME%\\x\0", 9) << QVariant(QStringLiteral("%HOME%\\x"));
    // Both closing zeros are dropped and the one between the strings stays, so 5 bytes give 3
    // characters. The length passed to fromUtf16 keeps it from stopping at that inner zero.
    QTest::newRow("list of two strings")
        << quint32(R::REG_MULTI_SZ) << bytes("a\0b\0\0", 5) << QVariant(QString::fromUtf16(u"a\0b", 3));
    // The bytes form 0xFFFFFFFE, which is -2 only when read as a signed 32-bit number.
    QTest::newRow("negative number, little-endian")
        << quint32(R::REG_DWORD) << bytes("\xFE\xFF\xFF\xFF", 4) << QVariant(qint32(-2));
    QTest::newRow("number") << quint32(R::REG_DWORD) << bytes("\x01\x02\x00\x00", 4)
                            << QVariant(qint32(0x201));
    QTest::newRow("binary cut to its size")
        << quint32(R::REG_BINARY) << bytes("\x01\x00\x02", 3) << QVariant(bytes("\x01\x00\x02", 3));
    QTest::newRow("empty binary") << quint32(R::REG_BINARY) << QByteArray() << QVariant(QByteArray());
    // Sizes smaller than the terminator give empty text, not the whole buffer.
    QTest::newRow("string of size 0") << quint32(R::REG_SZ) << QByteArray() << QVariant(QString());
    // A list loses two terminators, so a size of 1 would come to a length of -1 without a lower
    // bound.
    QTest::newRow("list of size 1") << quint32(R::REG_MULTI_SZ) << bytes("\0", 1) << QVariant(QString());
}

void TestRegistryReader::valueTypes() {
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QVariant, expected);

    MemoryRegistryBackend registry;
    registry.setValue(HKLM, key, QStringLiteral("Value"), type, data);

    const QVariant result =
        QueryRegistryValue(registry, HKLM, key, QStringLiteral("Value"), QStringLiteral("x"));
    // QVariant can call numbers of different types equal, so the type is compared on its own
    // first.
    QCOMPARE(result.typeId(), expected.typeId());
    QCOMPARE(result, expected);
    QCOMPARE(registry.lastAccess, R::KEY_READ);
    QCOMPARE(registry.opened(), 1);
    QCOMPARE(registry.openKeys(), 0);
    // All rows of this table fit the first buffer of 1024 bytes, so a second query would be a
    // needless one.
    QCOMPARE(registry.querySizes, std::vector<quint32>{1024});
}

void TestRegistryReader::longValues_data() {
    QTest::addColumn<quint32>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<std::vector<quint32>>("querySizes");

    QTest::newRow("string that just fits") << quint32(R::REG_SZ) << 1023 << std::vector<quint32>{1024};
    // The terminator counts: 1024 letters take 1025 bytes, one more than the first buffer holds,
    // and the second query asks for exactly that size. With 1023 letters the first query is
    // enough.
    QTest::newRow("string one byte over") << quint32(R::REG_SZ) << 1024 << std::vector<quint32>{1024, 1025};
    QTest::newRow("long string") << quint32(R::REG_SZ) << 5000 << std::vector<quint32>{1024, 5001};
    // Binary data has no terminator, so the second size is the length itself.
    QTest::newRow("long binary") << quint32(R::REG_BINARY) << 3000 << std::vector<quint32>{1024, 3000};
}

void TestRegistryReader::longValues() {
    QFETCH(quint32, type);
    QFETCH(int, length);
    QFETCH(std::vector<quint32>, querySizes);

    // Letters running through the whole value, so a cut or a shifted copy shows.
    QByteArray payload;
    for (int i = 0; i < length; ++i)
        payload += char('a' + i % 26);
    MemoryRegistryBackend registry;
    registry.setValue(HKLM, key, QStringLiteral("Long"), type, type == R::REG_SZ ? payload + '\0' : payload);

    const QVariant result = QueryRegistryValue(registry, HKLM, key, QStringLiteral("Long"));
    if (type == R::REG_SZ)
        QCOMPARE(result.toString(), QString::fromLatin1(payload));
    else
        QCOMPARE(result.toByteArray(), payload);
    QCOMPARE(registry.querySizes, querySizes);
    QCOMPARE(registry.openKeys(), 0);
}

void TestRegistryReader::unsupportedTypes_data() {
    QTest::addColumn<quint32>("type");
    QTest::newRow("none") << quint32(R::REG_NONE);
    QTest::newRow("big-endian number") << quint32(R::REG_DWORD_BIG_ENDIAN);
    QTest::newRow("link") << quint32(R::REG_LINK);
    QTest::newRow("resource list") << quint32(8);
    QTest::newRow("64-bit number") << quint32(R::REG_QWORD);
}

void TestRegistryReader::unsupportedTypes() {
    QFETCH(quint32, type);
    MemoryRegistryBackend registry;
    // Eight bytes are enough even for the 64-bit number, so the error comes from the type and not
    // from short data.
    registry.setValue(HKLM, key, QStringLiteral("Odd"), type, bytes("\x01\0\0\0\0\0\0\0", 8));

    try {
        QueryRegistryValue(registry, HKLM, key, QStringLiteral("Odd"), QStringLiteral("default"));
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), 1001);
        QCOMPARE(error.description(), QStringLiteral("Unsupported value type"));
    }
    // The key had been opened before the type was found unsupported, so it must be closed on the
    // way out of the exception.
    QCOMPARE(registry.opened(), 1);
    QCOMPARE(registry.openKeys(), 0);
}

void TestRegistryReader::missingValue() {
    MemoryRegistryBackend registry;
    // Another value makes the key exist. The key then opens and only the value is absent, which
    // raises an error even though a default is given; the default serves only a key that does not
    // open.
    registry.setString(HKLM, key, QStringLiteral("Other"), QStringLiteral("x"));

    try {
        QueryRegistryValue(registry, HKLM, key, QStringLiteral("Absent"), QStringLiteral("default"));
        QFAIL("no error raised");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), 1001);
    }
    QCOMPARE(registry.openKeys(), 0);
}

void TestRegistryReader::keyThatDoesNotOpen_data() {
    QTest::addColumn<QVariant>("defaultValue");
    QTest::newRow("no default") << QVariant();
    QTest::newRow("string default") << QVariant(QStringLiteral("x"));
    QTest::newRow("number default") << QVariant(qint32(7));
}

void TestRegistryReader::keyThatDoesNotOpen() {
    QFETCH(QVariant, defaultValue);
    MemoryRegistryBackend registry;
    // The same key and value exist under another root, so a lookup that ignores the root would
    // return "elsewhere" instead of the default.
    registry.setString(R::HKEY_CURRENT_USER, key, QStringLiteral("Value"), QStringLiteral("elsewhere"));

    const QVariant result = QueryRegistryValue(registry, HKLM, key, QStringLiteral("Value"), defaultValue);
    QCOMPARE(result.typeId(), defaultValue.typeId());
    QCOMPARE(result, defaultValue);
    // With no handle obtained, there is nothing to query and nothing to close.
    QVERIFY(registry.querySizes.empty());
    QCOMPARE(registry.closed(), 0);
}

void TestRegistryReader::registeredNames_data() {
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");

    QTest::newRow("string") << quint32(R::REG_SZ) << bytes("\xCF\xE5\xF2\xF0\0", 5) << QStringLiteral("Петр");
    QTest::newRow("number as decimal")
        << quint32(R::REG_DWORD) << bytes("\x2A\0\0\0", 4) << QStringLiteral("42");
    // The bytes 0xCE are the Cyrillic О, not the Latin letter that looks the same. No terminator
    // is stored, so all three bytes belong to the text.
    QTest::newRow("binary as Windows-1251 text")
        << quint32(R::REG_BINARY) << bytes("\xCE\xCE\xCE", 3) << QStringLiteral("ООО");
}

void TestRegistryReader::registeredNames() {
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);

    const QString currentVersion = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
    MemoryRegistryBackend registry;
    registry.setValue(HKLM, currentVersion, QStringLiteral("RegisteredOwner"), type, data);
    registry.setValue(HKLM, currentVersion, QStringLiteral("RegisteredOrganization"), type, data);
    // The consumer family's key must not be the one read.
    registry.setString(HKLM, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"),
                       QStringLiteral("RegisteredOwner"), QStringLiteral("wrong"));

    QCOMPARE(GetRegisteredOwner(registry), text);
    QCOMPARE(GetRegisteredOrganization(registry), text);
    QCOMPARE(registry.openKeys(), 0);
}

QTEST_GUILESS_MAIN(TestRegistryReader)
#include "tst_registry_reader.moc"
