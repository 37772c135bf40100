/*
 * Checks how the settings store writes, reads and protects its INI files, using a temporary
 * settings folder made anew for each test and data row. Tests either save through the store and
 * inspect the raw file, or write the raw file themselves and read it through the store. Reads are
 * checked as plain text, as text with a default for empty, and as a number with a default for
 * zero. Further tests cover writes that fail, file permissions, damaged contents, and the session
 * object that lets several reads share one open file.
 */
#include "core/runtime_error.h"
#include "mainwindow/settings_store.h"
#include "support/file_system_faults.h"
#include "support/program_folder.h"
#include "support/temporary_config.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");

// The folder name is fixed and only the file name follows the application: "Another" gives
// Vocalibrum/Another.ini.
QString iniPath(const TemporaryConfig& config, const QString& app = App) {
    return config.path() + QStringLiteral("/Vocalibrum/") + app + QStringLiteral(".ini");
}

// The line of the file that holds key, without the line end.
QByteArray storedLine(const TemporaryConfig& config, const QString& key) {
    QFile file(iniPath(config));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The equals sign is part of the prefix, so a longer key that merely begins with this one does
    // not match. Sections are not looked at: the first line with the key wins. A missing file and
    // a missing key both give an empty array.
    const QByteArray prefix = key.toUtf8() + '=';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.trimmed();
    }
    return QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Tests that write the file before the store has saved anything find no folder yet, so it is
    // made here.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// What Qt's own INI reader (an earlier version of the program) reads from a copy of the file; the copy
// keeps it from the file that this process has read already and holds in memory.
QString readByQt(const QString& path, const QString& key) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    // The marker differs from the expected values, so a file that was never written cannot pass
    // for an empty setting.
    if (!QFile::copy(path, copy))
        return QStringLiteral("(no file)");
    return QSettings(copy, QSettings::IniFormat).value(key).toString();
}

} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each data row too, which is why roundTrip can expect its key to be
    // absent at the start.
    void init() { config_ = std::make_unique<TemporaryConfig>(); }
    void cleanup() { config_.reset(); }

    void roundTrip_data();
    void roundTrip();
    void replacesOlderValue();
    void applicationPicksTheFile();
    void defaults_data();
    void defaults();
    void failedWrite_data();
    void failedWrite();
    void fileMode_data();
    void fileMode();
    void garbageFile();
    void readSession();

private:
    std::unique_ptr<TemporaryConfig> config_;
};

void TestSettingsStore::roundTrip_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("caret position") << "Zkl"
                                    << "5745" << QByteArray("Zkl=5745");
    QTest::newRow("negative edge") << "Left"
                                   << "-120" << QByteArray("Left=-120");
    QTest::newRow("fractional edge") << "Top"
                                     << "1234.5" << QByteArray("Top=1234.5");
    QTest::newRow("boolean") << "Bold"
                             << "True" << QByteArray("Bold=True");
    QTest::newRow("colour") << "Color"
                            << "16711680" << QByteArray("Color=16711680");
    QTest::newRow("font name with space") << "FontName"
                                          << "MS Sans Serif" << QByteArray("FontName=MS Sans Serif");
    QTest::newRow("cyrillic path") << "Full"
                                   << "/home/чтец/книга.txt"
                                   << QByteArray("Full=/home/\xd1\x87\xd1\x82\xd0\xb5\xd1\x86/"
                                                 "\xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0.txt");
    // Texts the INI syntax would otherwise take apart: a list separator, a comment sign, quotes,
    // back slashes, surrounding spaces, a leading "@".
    QTest::newRow("comma") << "Full"
                           << "/tmp/a, b.txt" << QByteArray("Full=\"/tmp/a, b.txt\"");
    // Quotes around the value keep the semicolon from starting a comment. The equals sign inside
    // does no harm, since the key ends at the first one.
    QTest::newRow("semicolon and equals") << "Pd"
                                          << "/tmp/x=1;y" << QByteArray("Pd=\"/tmp/x=1;y\"");
    // Back slashes are doubled because the INI syntax uses them for escapes. Nothing else here
    // needs quoting, so the value stands without quotes, and the Cyrillic letters are stored as
    // plain UTF-8.
    QTest::newRow("back slashes")
        << "Full"
        << "C:\\Книги\\Clipboard.txt"
        << QByteArray("Full=C:\\\\\xd0\x9a\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb8\\\\Clipboard.txt");
    // Without the quotes a reader would trim the outer spaces and return "Arial".
    QTest::newRow("spaces around") << "FontName"
                                   << "  Arial " << QByteArray("FontName=\"  Arial \"");
    QTest::newRow("quotes") << "Pd"
                            << "/tmp/\"q\"" << QByteArray("Pd=/tmp/\\\"q\\\"");
    // A single leading "@" would mark a typed value of Qt's format; doubled, it stands for the
    // character itself.
    QTest::newRow("at sign") << "Pd"
                             << "@Variant(x)" << QByteArray("Pd=@@Variant(x)");
    QTest::newRow("empty") << "Full"
                           << "" << QByteArray("Full=");
}

void TestSettingsStore::roundTrip() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, stored);

    // An absent key reads as empty text, not as an error. This also shows that no value is left
    // from an earlier row.
    QCOMPARE(GetSetting(App, Section, key), QString());
    SaveSetting(App, Section, key, value);
    QCOMPARE(storedLine(*config_, key), stored);
    QCOMPARE(GetSetting(App, Section, key), value);
    // Qt's own INI reader, as an earlier version of the program used it, reads the same.
    QCOMPARE(readByQt(iniPath(*config_), Section + QStringLiteral("/") + key), value);
}

void TestSettingsStore::replacesOlderValue() {
    SaveSetting(App, Section, QStringLiteral("Speed"), QStringLiteral("120"));
    SaveSetting(App, Section, QStringLiteral("Speed"), QStringLiteral("90"));
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QStringLiteral("90"));
    // The same key in another section is a separate setting and stays absent.
    QCOMPARE(GetSetting(App, QStringLiteral("Other"), QStringLiteral("Speed")), QString());
}

void TestSettingsStore::applicationPicksTheFile() {
    SaveSetting(QStringLiteral("Another"), Section, QStringLiteral("Pit"), QStringLiteral("100"));
    QVERIFY(QFile::exists(iniPath(*config_, QStringLiteral("Another"))));
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pit")), QString());
    QCOMPARE(GetSetting(QStringLiteral("Another"), Section, QStringLiteral("Pit")), QStringLiteral("100"));
}

void TestSettingsStore::defaults_data() {
    QTest::addColumn<QByteArray>("line"); // the key's line in the file; empty: the key is absent
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("emptyDefault");
    QTest::addColumn<int>("zeroDefault");

    QTest::newRow("absent") << QByteArray() << ""
                            << "dflt" << 14;
    QTest::newRow("empty") << QByteArray("Key=") << ""
                           << "dflt" << 14;
    // Zero separates the two defaults: the text "0" is not empty and is kept, but the number 0 is
    // replaced by 14.
    QTest::newRow("zero") << QByteArray("Key=0") << "0"
                          << "0" << 14;
    QTest::newRow("number") << QByteArray("Key=12") << "12"
                            << "12" << 12;
    // Only zero gives way to the default, so a negative number is returned as it is.
    QTest::newRow("negative") << QByteArray("Key=-3") << "-3"
                              << "-3" << -3;
    QTest::newRow("not a number") << QByteArray("Key=abc") << "abc"
                                  << "abc" << 14;
    // The value is above 2147483647, the largest 32-bit int. The number falls back to 14 while the
    // text comes back whole.
    QTest::newRow("out of range") << QByteArray("Key=99999999999") << "99999999999"
                                  << "99999999999" << 14;
    // Qt's format takes an unquoted comma as a list separator. The store must give back the text
    // as written, with its comma and space, and not a list of two items.
    QTest::newRow("hand-written list") << QByteArray("Key=a, b") << "a, b"
                                       << "a, b" << 14;
    QTest::newRow("comma in a path") << QByteArray("Key=/home/me/a,b.txt") << "/home/me/a,b.txt"
                                     << "/home/me/a,b.txt" << 14;
    // Typed values of Qt's INI format are no strings: absent, whatever they would decode to.
    QTest::newRow("hand-written variant") << QByteArray("Key=@Variant(\\0\\0\\0\\x7f)") << ""
                                          << "dflt" << 14;
    // The 12 inside the brackets must not be picked out as a number.
    QTest::newRow("byte array") << QByteArray("Key=@ByteArray(12)") << ""
                                << "dflt" << 14;
    QTest::newRow("rectangle") << QByteArray("Key=@Rect(0 0 10 10)") << ""
                               << "dflt" << 14;
}

void TestSettingsStore::defaults() {
    QFETCH(QByteArray, line);
    QFETCH(QString, read);
    QFETCH(QString, emptyDefault);
    QFETCH(int, zeroDefault);

    // For the absent key the line is empty, which leaves a blank line in the file. The section and
    // another key are still there, so only the key itself is missing.
    writeFile(iniPath(*config_), "[Options]\nOther=1\n" + line + "\n");
    const QString key = QStringLiteral("Key");
    QCOMPARE(GetSetting(App, Section, key), read);
    QCOMPARE(readWithEmptyDefault(App, Section, key, QStringLiteral("dflt")), emptyDefault);
    QCOMPARE(readIntZeroDefault(App, Section, key, 14), zeroDefault);
}

void TestSettingsStore::failedWrite_data() {
    QTest::addColumn<QString>("obstacle");
    // Failures that stop the superuser too, who runs the tests in CI.
    QTest::newRow("settings folder is a file") << "folder is a file";
    QTest::newRow("a folder where the file is expected") << "folder for file";
    QTest::newRow("disk full") << "full";
}

void TestSettingsStore::failedWrite() {
    QFETCH(QString, obstacle);
    const QString folder = config_->path() + QStringLiteral("/Vocalibrum");
    // The long path brings the file to 635 bytes, well above the limit of 300 set below, so the
    // rewritten settings cannot fit.
    const QByteArray older = "[Options]\nZkl=5\nFull=/home/\xd1\x87/" + QByteArray(600, 'b') + ".txt\n";
    if (obstacle == QStringLiteral("folder is a file"))
        writeFile(folder, "not a folder");
    else if (obstacle == QStringLiteral("folder for file"))
        QVERIFY(QDir().mkpath(iniPath(*config_)));
    else
        writeFile(iniPath(*config_), older);

    // Kept outside the inner block so that the checks run after the file size limit has ended with
    // that block.
    std::optional<RuntimeError> failure;
    {
        std::optional<FileSizeLimit> limit;
        if (obstacle == QStringLiteral("full"))
            limit.emplace(300); // room for QSettings' lock file, not for the settings
        try {
            SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("17"));
        } catch (const RuntimeError& error) {
            failure = error;
        }
    }
    QVERIFY(failure);
    QCOMPARE(failure->number(), 75);
    // The message names the settings file even when the real obstacle is its folder.
    QVERIFY2(failure->description().contains(iniPath(*config_)), qPrintable(failure->description()));
    if (obstacle == QStringLiteral("full")) {
        // The short file stays in QSaveFile's buffer until commit(), which would report success though
        // the final write failed, and leave an empty file.
        QVERIFY2(failure->description().contains(QStringLiteral("файл больше допустимого размера")),
                 qPrintable(failure->description()));
        // A failed write must leave the older settings byte for byte, so the new contents may not
        // be written over them in place.
        QCOMPARE(readWholeFile(iniPath(*config_)), older);
    } else {
        // With no readable file, reading gives empty text and raises nothing; only the write
        // reports the failure.
        QCOMPARE(GetSetting(App, Section, QStringLiteral("Zkl")), QString());
    }
}

void TestSettingsStore::fileMode_data() {
    QTest::addColumn<int>("oldMode"); // -1: no file yet
    QTest::addColumn<int>("newMode");
    QTest::newRow("new file: the user's alone") << -1 << 0600;
    QTest::newRow("existing file keeps its mode") << 0644 << 0644;
}

void TestSettingsStore::fileMode() {
    QFETCH(int, oldMode);
    QFETCH(int, newMode);
    const QString path = iniPath(*config_);
    if (oldMode >= 0) {
        writeFile(path, "[Options]\nPit=90\n");
        // The mode is set outright because the one a new file gets depends on the umask of whoever
        // runs the tests.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
    }
    // Under this umask a file created in the ordinary way, with 0666, would come out as 0644. The
    // row for a new file therefore passes only if the store itself narrows the mode to 0600.
    const ScopedUmask umask(022);
    SaveSetting(App, Section, QStringLiteral("Full"), QStringLiteral("/home/me/private.txt"));
    QCOMPARE(modeOf(path), newMode);
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Full")), QStringLiteral("/home/me/private.txt"));
}

void TestSettingsStore::garbageFile() {
    QByteArray garbage;
    // 7919 is odd, so any 256 steps in a row run through all byte values once, and 4096 steps do
    // so 16 times. Zeros, line ends and brackets are among them, and the bytes are the same on
    // every run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    // The leading line end closes the last garbage line; without it the section header would not
    // stand at the start of a line.
    garbage.append("\n[Options]\nSpeed=120\n");
    writeFile(iniPath(*config_), garbage);

    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pit")), QString());
    QCOMPARE(readIntZeroDefault(App, Section, QStringLiteral("FontSize"), 14), 14);
    // What can be read still is, and a write still lands.
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QStringLiteral("120"));
    SaveSetting(App, Section, QStringLiteral("Pit"), QStringLiteral("90"));
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pit")), QStringLiteral("90"));
}

// The start's reads share one open file: a write through the store must still be read back at once,
// reading a section must not leave the shared object inside it, and once the session ends the file is
// read anew.
void TestSettingsStore::readSession() {
    writeFile(iniPath(*config_), "[Options]\nSpeed=120\n[Recent]\nFile1=a.txt\n");
    {
        // The session lasts as long as this named object, up to the closing brace; an unnamed one
        // would end at once.
        const SettingsReadSession session;
        QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QStringLiteral("120"));
        QCOMPARE(getSection(App, QStringLiteral("Recent")).value(QStringLiteral("File1")),
                 QStringLiteral("a.txt"));
        // The same read as before getSection: if the shared object had stayed inside [Recent],
        // Speed would be looked up there and come back empty.
        QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QStringLiteral("120"));
        SaveSetting(App, Section, QStringLiteral("Speed"), QStringLiteral("90"));
        QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QStringLiteral("90"));
        saveSection(App, QStringLiteral("Recent"), {{QStringLiteral("File1"), QStringLiteral("b.txt")}});
        QCOMPARE(getSection(App, QStringLiteral("Recent")).value(QStringLiteral("File1")),
                 QStringLiteral("b.txt"));
        // The reader of numbers must see the saved 90 as well, neither the older 120 nor the
        // default 70.
        QCOMPARE(readIntZeroDefault(App, Section, QStringLiteral("Speed"), 70), 90);
    }
    // Written past the store, so nothing tells it of the change. Pit was not in the file before
    // and Speed was last saved as 90, so 60 and 150 can only come from a new read.
    writeFile(iniPath(*config_), "[Options]\nSpeed=150\nPit=60\n");
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Pit")), QStringLiteral("60"));
    QCOMPARE(GetSetting(App, Section, QStringLiteral("Speed")), QStringLiteral("150"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
