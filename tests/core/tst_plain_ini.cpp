#include "core/plain_ini.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What Qt's own INI writer makes of one value, in a file of its own (QSettings keeps files it has read
// in memory, by name).
QByteArray writtenByQt(const QString& key, const QString& value) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qt.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(key, value);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What Qt's own INI reader makes of a file.
QVariant readByQt(const QByteArray& bytes, const QString& key) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ours.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QStringLiteral("(not written)");
    file.close();
    return QSettings(path, QSettings::IniFormat).value(key);
}

} // namespace

// The settings files' format: Qt's INI lines, every value a plain string.
class TestPlainIni : public QObject {
    Q_OBJECT
private slots:
    void sameFileAsQt_data();
    void sameFileAsQt();
    void damagedAndHostileLines_data();
    void damagedAndHostileLines();
    void sectionsRoundTrip();
    void oversizedFileReadsEmpty();
};

void TestPlainIni::sameFileAsQt_data() {
    QTest::addColumn<QString>("value");

    QTest::newRow("number") << "5745";
    QTest::newRow("inner spaces") << "MS Sans Serif";
    QTest::newRow("surrounding spaces") << "  Arial ";
    QTest::newRow("comma") << "/tmp/a, b.txt";
    QTest::newRow("equals and semicolon") << "/tmp/x=1;y";
    QTest::newRow("back slashes and Cyrillic") << "C:\\Книги\\Clipboard.txt";
    QTest::newRow("quotes") << "/tmp/\"q\"";
    QTest::newRow("quoted whole") << "\"q\"";
    QTest::newRow("leading at sign") << "@Variant(x)";
    QTest::newRow("two at signs") << "@@x";
    QTest::newRow("controls") << "tab\tline\ncr\r\x01\x1f end";
    QTest::newRow("null then hex digits") << QString::fromUtf16(u"a\0bc\0"
                                                                "1",
                                                                6);
    QTest::newRow("outside the basic plane") << "книга 😀 中文 café";
    QTest::newRow("hash") << "#not a comment";
    QTest::newRow("semicolon first") << "; not a comment";
    QTest::newRow("trailing back slash") << "end\\";
    QTest::newRow("empty") << "";
}

void TestPlainIni::sameFileAsQt() {
    QFETCH(QString, value);
    const QString key = QStringLiteral("Options/Key");
    const QByteArray qt = writtenByQt(key, value);

    // What Qt wrote reads back as it was: files of earlier versions keep their values.
    QCOMPARE(PlainIni::parse(qt).value(key), QVariant(value));
    // Written byte for byte as Qt writes it, so an earlier version reads this file the same.
    const QByteArray ours = PlainIni::serialize({{key, value}});
    QCOMPARE(ours, qt);
    QCOMPARE(readByQt(ours, key).toString(), value);
}

void TestPlainIni::damagedAndHostileLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QVariant>("value"); // invalid: the key is absent

    const QVariant absent;
    // Qt's reader makes objects of these: an image, a byte array of any announced length.
    QTest::newRow("variant") << QByteArray("Key=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\xfQImage)") << absent;
    QTest::newRow("huge byte array in a variant")
        << QByteArray("Key=@Variant(\\0\\0\\0\\f\\x7f\\xff\\xff\\xff)") << absent;
    QTest::newRow("byte array") << QByteArray("Key=@ByteArray(abc)") << absent;
    QTest::newRow("rectangle") << QByteArray("Key=@Rect(1 2 3 4)") << absent;
    QTest::newRow("size") << QByteArray("Key=@Size(1 2)") << absent;
    QTest::newRow("point") << QByteArray("Key=@Point(1 2)") << absent;
    QTest::newRow("date") << QByteArray("Key=@DateTime(\\0\\0)") << absent;
    QTest::newRow("invalid") << QByteArray("Key=@Invalid()") << absent;
    // Strings in Qt's own string forms.
    QTest::newRow("doubled at sign") << QByteArray("Key=@@Variant(x)") << QVariant("@Variant(x)");
    QTest::newRow("string form") << QByteArray("Key=@String(a\\0b)")
                                 << QVariant(QString::fromUtf16(u"a\0b", 3));
    QTest::newRow("other at sign") << QByteArray("Key=@home") << QVariant("@home");
    // Hand-written lines.
    QTest::newRow("list stays text") << QByteArray("Key=a, b,c") << QVariant("a, b,c");
    QTest::newRow("spaces around") << QByteArray("Key =  spaced out  ") << QVariant("spaced out");
    QTest::newRow("comment after value") << QByteArray("Key=value ; remark") << QVariant("value");
    // A quote holds line ends; one never closed holds the rest of the file.
    QTest::newRow("quote never closed")
        << QByteArray("Key=\"open to the end") << QVariant("open to the end\n");
    QTest::newRow("endless hex escape")
        << QByteArray("Key=\\x" + QByteArray(4000, 'f') + "!") << QVariant(QStringLiteral("\uffff!"));
    QTest::newRow("endless octal escape")
        << QByteArray("Key=\\" + QByteArray(4000, '7') + "!") << QVariant(QStringLiteral("\uffff!"));
    QTest::newRow("unknown escape dropped") << QByteArray("Key=a\\qb") << QVariant("ab");
    QTest::newRow("continued line") << QByteArray("Key=first \\\n second") << QVariant("first  second");
    QTest::newRow("not UTF-8") << QByteArray("Key=\xff\xfe ok")
                               << QVariant(QStringLiteral("\ufffd\ufffd ok"));
    QTest::newRow("no equals sign") << QByteArray("Key") << absent;
    QTest::newRow("no key") << QByteArray("=value") << absent;
    QTest::newRow("commented out") << QByteArray("; Key=1") << absent;
    QTest::newRow("later line wins") << QByteArray("Key=1\nKey=2") << QVariant("2");
    QTest::newRow("carriage returns") << QByteArray("Key=1\r\nOther=3\r") << QVariant("1");
    QTest::newRow("garbage before") << QByteArray("\x01\x02[[[==\"\n\"\nKey=kept") << QVariant("kept");
}

void TestPlainIni::damagedAndHostileLines() {
    QFETCH(QByteArray, line);
    QFETCH(QVariant, value);
    const QSettings::SettingsMap map = PlainIni::parse("[Options]\nBefore=1\n" + line + "\n");
    QCOMPARE(map.value(QStringLiteral("Options/Key")), value);
    // The lines before are still read.
    QCOMPARE(map.value(QStringLiteral("Options/Before")), QVariant("1"));
}

void TestPlainIni::sectionsRoundTrip() {
    const QSettings::SettingsMap map = {
        {QStringLiteral("voice"), QStringLiteral("zle/ru")},         // [General]
        {QStringLiteral("volume"), QStringLiteral("0")},             // [General]
        {QStringLiteral("General/x"), QStringLiteral("1")},          // a section named General
        {QStringLiteral("Options/Zkl"), QStringLiteral("5745")},     //
        {QStringLiteral("Options/a/b"), QStringLiteral("c")},        // a slash in the key
        {QStringLiteral("Книга/место"), QStringLiteral("значение")}, // names beyond ASCII
    };
    const QByteArray bytes = PlainIni::serialize(map);
    QCOMPARE(PlainIni::parse(bytes), map);
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        QCOMPARE(readByQt(bytes, entry.key()).toString(), entry.value().toString());
    // A file that begins with a byte order mark reads the same.
    QCOMPARE(PlainIni::parse("\xEF\xBB\xBF" + bytes), map);
}

void TestPlainIni::oversizedFileReadsEmpty() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Options]\nZkl=5\n");
    file.write(QByteArray(PlainIni::MaxFileSize, ' '));
    file.close();
    QCOMPARE(QSettings(path, PlainIni::format()).value(QStringLiteral("Options/Zkl")), QVariant());
}

QTEST_GUILESS_MAIN(TestPlainIni)
#include "tst_plain_ini.moc"
