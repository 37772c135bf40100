/*
 * Compares the code page tables with the conversions of the iconv program, run as a child process,
 * and checks the encoders, the OEM to Windows conversion, the guess between "WIN" and "DOS", and
 * the recognition of UTF-8. Helpers build the byte ranges and the CP866 samples. Each slot ending
 * in _data fills a table, and Qt Test then runs the slot of the same name once for each row. The
 * tests that use the reference need iconv on the search path, and the whole run stops if it cannot
 * start.
 */
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/text_view.h"

#include <QProcess>
#include <QTest>

namespace {

// The system's own conversion, the reference for our tables.
QString iconvDecode(const QByteArray& bytes, const char* codePage) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(codePage), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8")});
    if (!iconv.waitForStarted())
        qFatal("iconv does not start");
    iconv.write(bytes);
    // iconv reads until its input ends. Without this it would go on waiting for more bytes, and
    // the wait below would run into its time limit.
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    // An exit code means something only after a normal exit, so a crash is checked first. qFatal
    // ends the whole program, since without a reference there is nothing to compare with.
    if (iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0)
        qFatal("iconv failed: %s", iconv.readAllStandardError().constData());
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

// Bytes go in ascending order, so in the full range the character of byte b stands at index b -
// 0x80 after decoding. Without 0x98 there are 127 bytes, and those after the gap stand one place
// lower.
QByteArray upperHalf(bool withUndefined = true) {
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (withUndefined || b != 0x98)
            bytes.append(char(b));
    return bytes;
}

// Inverts cp866Char by trying the bytes from 0 upwards, so the lowest matching byte wins. 256
// means no match and gives '?'. The search goes by UTF-16 unit, so a surrogate pair would give two
// of them.
QByteArray cp866Encode(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        int byte = 0;
        while (byte < 256 && cp866Char(uchar(byte)) != c)
            ++byte;
        bytes.append(byte < 256 ? char(byte) : '?');
    }
    return bytes;
}

// Starts at 1, so the zero byte is not part of the comparison with iconv. For Windows-1251 the
// round trip test covers it.
QByteArray lowerHalf() {
    QByteArray bytes;
    for (int b = 1; b < 0x80; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

class CodePagesTest : public QObject {
    Q_OBJECT

private slots:
    void cp1251MatchesTheSystem();
    void cp866MatchesTheSystem();
    void cp1251EveryByteRoundTrips();
    void cp1251MissingCharacters_data();
    void cp1251MissingCharacters();
    void oemToWinOverTheUpperHalf();
    void oemToWinKeepsOtherCharacters();
    void detection_data();
    void detection();
    void detectionOnTheView_data();
    void detectionOnTheView();
    void utf8Text_data();
    void utf8Text();
};

void CodePagesTest::cp1251MatchesTheSystem() {
    // 0x98 has no character in Windows-1251 (iconv refuses it); ours keeps it as U+0098.
    QCOMPARE(cp1251Decode(upperHalf(false)), iconvDecode(upperHalf(false), "CP1251"));
    QCOMPARE(cp1251Decode(lowerHalf()), iconvDecode(lowerHalf(), "CP1251"));
    QCOMPARE(cp1251Char(0x98), QChar(0x98));
}

void CodePagesTest::cp866MatchesTheSystem() {
    const QString decoded = cp866Decode(upperHalf());
    QCOMPARE(decoded, iconvDecode(upperHalf(), "CP866"));
    QCOMPARE(cp866Decode(lowerHalf()), iconvDecode(lowerHalf(), "CP866"));
    // Index 68 of the decoded upper half, which is byte 0xC4.
    QCOMPARE(decoded.at(0xC4 - 0x80), QChar(0x2500)); // box drawing as itself
}

// Since each of the 256 bytes comes back from its own character, no two bytes may share one. The
// array also holds a zero byte, so the conversions must go by length and not stop at it.
void CodePagesTest::cp1251EveryByteRoundTrips() {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
        QCOMPARE(cp1251Byte(cp1251Char(uchar(b))), b);
    }
    QCOMPARE(cp1251Encode(cp1251Decode(all)), all);
}

void CodePagesTest::cp1251MissingCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Cyrillic and signs") << QStringLiteral("ЁёҐ№€ ") << QByteArray("\xa8\xb8\xa5\xb9\x88 ");
    QTest::newRow("CJK") << QStringLiteral("a中b") << QByteArray("a?b");
    QTest::newRow("box drawing") << QStringLiteral("─│") << QByteArray("??");
    QTest::newRow("Latin with diacritics") << QStringLiteral("éŁ") << QByteArray("??");
    // The emoji takes two UTF-16 units but must give a single '?', so the four units of the text
    // become three bytes.
    QTest::newRow("surrogate pair is one character") << QStringLiteral("x😀y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void CodePagesTest::cp1251MissingCharacters() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1251Encode(text), bytes);
}

void CodePagesTest::oemToWinOverTheUpperHalf() {
    // A CP866 file read as Windows-1251 becomes, after OemToWin, what the system reads as CP866.
    const QString misread = cp1251Decode(upperHalf());
    const QString converted = OemToWin(misread);
    QCOMPARE(converted.size(), misread.size());
    QCOMPARE(converted, iconvDecode(upperHalf(), "CP866"));
    // Both code pages agree below 0x80, so the conversion must leave these characters alone.
    QCOMPARE(OemToWin(cp1251Decode(lowerHalf())), cp1251Decode(lowerHalf()));
}

void CodePagesTest::oemToWinKeepsOtherCharacters() {
    // Characters without a Windows-1251 byte pass through unchanged, one for one.
    const QString input = cp1251Decode("\xaf\xe0\xa8\xa2\xa5\xe2") + QStringLiteral(" 中😀─ ok");
    QCOMPARE(OemToWin(input), QStringLiteral("привет 中😀─ ok"));
}

// Four character codes within the first 200 characters decide for "DOS": 160, 165, 173 and 174. In
// CP866 these bytes are the common letters а, е, н and о.
void CodePagesTest::detection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");

    const QString latin199 = QString(199, QLatin1Char('x'));
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("empty") << QString() << "WIN";
    QTest::newRow("Windows Cyrillic") << QStringLiteral("Привет, мир! Ёлка.") << "WIN";
    QTest::newRow("no-break space (160)") << QStringLiteral("a\u00A0b") << "DOS";
    QTest::newRow("Ґ (165)") << QStringLiteral("Ґ") << "DOS";
    QTest::newRow("soft hyphen (173)") << QStringLiteral("ab\u00ADc") << "DOS";
    QTest::newRow("® (174)") << QStringLiteral("x®") << "DOS";
    QTest::newRow("neighbours 161, 164, 172, 175")
        << (QString(cp1251Char(161)) + cp1251Char(164) + cp1251Char(172) + cp1251Char(175)) << "WIN";
    QTest::newRow("CP866 lower case read as Windows-1251")
        << cp1251Decode(QByteArray("\xaf\xe0\xa8\xa2\xa5\xe2")) << "DOS";
    // CP866 capitals lie in 0x80 to 0x9F, outside the four deciding codes, so such a text keeps
    // the tag "WIN".
    QTest::newRow("CP866 capitals only")
        << cp1251Decode(QByteArray("\x8f\x90\x88\x82\x85\x92 \x8c\x88\x90 42")) << "WIN";
    QTest::newRow("200th character") << latin199 + nbsp << "DOS";
    QTest::newRow("201st character not examined") << latin199 + QLatin1Char('x') + nbsp << "WIN";
}

void CodePagesTest::detection() {
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QCOMPARE(detectCodePage(text), tag);
}

// With 197 letters the break takes places 198 and 199, and the no-break space is the 200th
// character, still examined. One more letter pushes it to place 201.
void CodePagesTest::detectionOnTheView_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");

    // A line break counts as two characters of the sample.
    QTest::newRow("200th character after a break") << QString(197, QLatin1Char('x')) + "\n\u00A0"
                                                   << "DOS";
    QTest::newRow("201st character after a break") << QString(198, QLatin1Char('x')) + "\n\u00A0"
                                                   << "WIN";
    QTest::newRow("short text") << QStringLiteral("\u00AE") << "DOS";
    QTest::newRow("empty") << QString() << "WIN";
}

void CodePagesTest::detectionOnTheView() {
    QFETCH(QString, text);
    QFETCH(QString, tag);
    TextView view;
    view.setText(text);
    QCOMPARE(detectCodePage(view), tag);
}

void CodePagesTest::utf8Text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text"); // when utf8

    const QString pangram = QStringLiteral("съешь же ещё этих мягких французских булок, да выпей чаю.");
    const QString russian = QStringLiteral("Мама мыла раму. ") + pangram;
    const QString cut = QStringLiteral("Привет");
    QString chinese;
    // Gives 70 different characters from U+4E00 to U+57F9, each three bytes long in UTF-8.
    for (int i = 0; i < 70; ++i)
        chinese += QChar(0x4E00 + i * 37);

    // Windows-1251 and CP866 texts are left to the code pages, the short ones that are valid UTF-8 by
    // accident among them.
    QTest::newRow("Windows-1251 sentence") << cp1251Encode(russian) << false << QString();
    QTest::newRow("Windows-1251 word") << cp1251Encode(QStringLiteral("привет")) << false << QString();
    QTest::newRow("Windows-1251 punctuation")
        << cp1251Encode(QStringLiteral("«Ёлка» — №5…")) << false << QString();
    // Е and Ё are the bytes C5 A8, a well-formed UTF-8 pair, but the opening C2 C7 is not. Some
    // valid bytes among bad ones must not be enough.
    QTest::newRow("Windows-1251 capitals, one pair valid")
        << cp1251Encode(QStringLiteral("ВЗЯЛ ЕЁ «ТАСС»")) << false << QString();
    // The bytes are E1 A0 AC, a space and E1 AE AD: two well-formed three-byte sequences. Validity
    // alone therefore cannot decide.
    QTest::newRow("CP866 valid by accident") << cp866Encode(QStringLiteral("сам сон")) << false << QString();
    QTest::newRow("CP866 word valid by accident") << cp866Encode(QStringLiteral("сам")) << false << QString();
    QTest::newRow("CP866 words") << cp866Encode(QStringLiteral("мама мыла раму")) << false << QString();
    QTest::newRow("CP866 sentence") << cp866Encode(russian) << false << QString();
    QTest::newRow("CP866 capitals") << cp866Encode(QStringLiteral("ПРИВЕТ, МИР")) << false << QString();
    // Plain ASCII reads the same either way, so it is reported as not UTF-8 and left to the code
    // pages.
    QTest::newRow("ASCII") << QByteArray("plain text\r\n") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();

    QTest::newRow("Russian") << russian.toUtf8() << true << russian;
    const QString latin = QStringLiteral("café, naïve, Zürich, Łódź");
    QTest::newRow("Latin letters") << latin.toUtf8() << true << latin;
    const QString signs = QStringLiteral("Цена 5 € — готово ✓ 😀");
    QTest::newRow("signs and emoji") << signs.toUtf8() << true << signs;
    const QString onlySigns = QStringLiteral("✓ → ✗");
    QTest::newRow("signs alone") << onlySigns.toUtf8() << true << onlySigns;
    const QString stress = QStringLiteral("за\u0301мок и замо\u0301к");
    QTest::newRow("stress marks") << stress.toUtf8() << true << stress;
    QTest::newRow("another script, long") << chinese.toUtf8() << true << chinese;
    // As short as the accidental CP866 texts: no sign of UTF-8 that they lack.
    QTest::newRow("another script, short") << QStringLiteral("中文").toUtf8() << false << QString();

    // A few bad bytes: each shows as the replacement character.
    QTest::newRow("cut in a character") << cut.toUtf8().chopped(1) << true << QStringLiteral("Приве\uFFFD");
    // Three Cyrillic letters take six bytes, so byte offset 6 is character offset 3. The byte EB
    // would begin a three-byte sequence, but no continuation byte follows, so it alone is replaced
    // and the next letter survives.
    QTest::newRow("a stray Windows-1251 byte")
        << russian.toUtf8().insert(6, '\xEB') << true << QString(russian).insert(3, QChar(0xFFFD));
    // Only the first byte of the last character remains, and one replacement character stands for
    // it.
    QTest::newRow("another script, long, cut")
        << chinese.toUtf8().chopped(2) << true << chinese.chopped(1) + QChar(0xFFFD);
    QTest::newRow("a Windows-1251 text after a UTF-8 word")
        << QStringLiteral("да, ").toUtf8() + cp1251Encode(pangram) << false << QString();
    QTest::newRow("bad bytes alone") << QByteArray("\xff\xfe") << false << QString();

    // The byte order mark decides alone.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf") + russian.toUtf8() << true << russian;
    // After the mark even a text with no valid character counts as UTF-8, and each of the three
    // bytes is replaced separately.
    QTest::newRow("byte order mark, Windows-1251 after it")
        << QByteArray("\xef\xbb\xbf\xcf\xf0\xe8") << true << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    // The result holds a value, an empty text, unlike the row without any bytes, where there is no
    // value at all.
    QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf") << true << QString();
}

void CodePagesTest::utf8Text() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    // No value means that the bytes are not taken for UTF-8. The presence is compared first, and
    // QCOMPARE leaves the test on a mismatch, so the dereference below never meets an empty
    // optional.
    const std::optional<QString> decoded = decodeUtf8Text(bytes);
    QCOMPARE(decoded.has_value(), utf8);
    if (utf8)
        QCOMPARE(*decoded, text);
}

QTEST_MAIN(CodePagesTest)
#include "tst_code_pages.moc"
