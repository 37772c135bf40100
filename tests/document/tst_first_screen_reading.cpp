// The first screen read ahead of the whole file: the caret's place found in the bytes, and the screen
// built from the piece around it the very one that the whole text gives, before the whole is read.

#include "document/background_load.h"
#include "document/caret_byte_place.h"
#include "document/cp1251.h"
#include "document/first_screen_reading.h"
#include "document/load_gate.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <atomic>

namespace {

using Place = BackgroundLoad::CaretPlace;

QByteArray cp866Bytes(const QString& text) {
    // The DOS letters а, е, н, о, п: enough for the code page to be told, and a few more bytes.
    QByteArray bytes;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'а':
            bytes += char(0xA0);
            break;
        case u'е':
            bytes += char(0xA5);
            break;
        case u'н':
            bytes += char(0xAD);
            break;
        case u'о':
            bytes += char(0xAE);
            break;
        case u'п':
            bytes += char(0xAF);
            break;
        default:
            bytes += char(c.toLatin1());
        }
    }
    return bytes;
}

// Numbered lines, so that any place of the text tells where it is.
QString numberedLines(int lines, const QString& word, const QString& lineBreak) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += word + QStringLiteral(" %1 ").arg(i, 6, 10, QLatin1Char('0')) + word + lineBreak;
    return text;
}

QString writeFile(const QTemporaryDir& folder, const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("книга.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

BackgroundLoad::FileText readWhole(const QString& path) {
    return TextFileLoading::readFileText(path);
}

QString documentText(const BackgroundLoad::Preview& preview) {
    return preview.document ? preview.document->toPlainText() : QString();
}

} // namespace

class TestFirstScreenReading : public QObject {
    Q_OBJECT
private slots:
    void caretBytePlace_data();
    void caretBytePlace();
    void wordsAtOnceAgreeWithBytes_data();
    void wordsAtOnceAgreeWithBytes();
    void farCaretCountedInParts_data();
    void farCaretCountedInParts();
    void firstScreenIsTheWholeTexts_data();
    void firstScreenIsTheWholeTexts();
    void noFirstScreenWhenDoubtful_data();
    void noFirstScreenWhenDoubtful();
    void fileChangedMeanwhile();
    void firstScreenBeforeTheWholeIsRead();
};

void TestFirstScreenReading::caretBytePlace_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<qint64>("byte");
    QTest::addColumn<qint64>("characterIndex");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("doubtful");
    const QByteArray crlf = cp1251Encode(QStringLiteral("аб\r\nвг"));
    // One-byte code pages: a byte a character, each line break two places.
    QTest::newRow("cp1251, at 0") << crlf << false << 0ll << 0ll << 0ll << 0ll << 0ll << false;
    QTest::newRow("cp1251, before CR LF") << crlf << false << 2ll << 2ll << 2ll << 2ll << 2ll << false;
    QTest::newRow("cp1251, inside CR LF: past it")
        << crlf << false << 3ll << 4ll << 4ll << 4ll << 4ll << false;
    QTest::newRow("cp1251, after CR LF") << crlf << false << 5ll << 5ll << 5ll << 5ll << 5ll << false;
    QTest::newRow("cp1251, at the end") << crlf << false << 6ll << 6ll << 6ll << 6ll << 6ll << false;
    QTest::newRow("cp1251, beyond the end") << crlf << false << 100ll << 6ll << 6ll << 6ll << 6ll << false;
    QTest::newRow("lone CR counts two")
        << QByteArray("a\rb") << false << 2ll << 2ll << 2ll << 2ll << 3ll << false;
    QTest::newRow("lone LF counts two")
        << QByteArray("a\nb") << false << 3ll << 2ll << 2ll << 2ll << 3ll << false;
    QTest::newRow("LF CR: two breaks")
        << QByteArray("\n\rb") << false << 4ll << 2ll << 2ll << 2ll << 4ll << false;
    QTest::newRow("cp866 upper half")
        << cp866Bytes(QStringLiteral("пан\nон")) << false << 5ll << 4ll << 4ll << 4ll << 5ll << false;
    QTest::newRow("empty, beyond the end")
        << QByteArray() << false << 3ll << 0ll << 0ll << 0ll << 0ll << false;
    // UTF-8: a place per character start, two for a character beyond the BMP.
    const QByteArray two = QStringLiteral("жж\nж").toUtf8();
    QTest::newRow("2-byte") << two << true << 1ll << 2ll << 1ll << 1ll << 1ll << false;
    QTest::newRow("2-byte, after LF") << two << true << 4ll << 5ll << 3ll << 3ll << 4ll << false;
    QTest::newRow("2-byte, beyond the end") << two << true << 9ll << 7ll << 4ll << 4ll << 5ll << false;
    QTest::newRow("3-byte") << QStringLiteral("€a").toUtf8() << true << 1ll << 3ll << 1ll << 1ll << 1ll
                            << false;
    const QByteArray four = QString::fromUcs4(U"a\U0001F600b").toUtf8();
    QTest::newRow("4-byte, before") << four << true << 1ll << 1ll << 1ll << 1ll << 1ll << false;
    QTest::newRow("4-byte, between its halves") << four << true << 2ll << 1ll << 1ll << 2ll << 2ll << false;
    QTest::newRow("4-byte, after") << four << true << 3ll << 5ll << 3ll << 3ll << 3ll << false;
    QTest::newRow("4-byte, beyond the end") << four << true << 9ll << 6ll << 4ll << 4ll << 4ll << false;
    const QByteArray utf8Crlf = QStringLiteral("ж\r\nж").toUtf8();
    QTest::newRow("UTF-8, inside CR LF") << utf8Crlf << true << 2ll << 4ll << 3ll << 3ll << 3ll << false;
    QTest::newRow("UTF-8, at 0") << utf8Crlf << true << 0ll << 0ll << 0ll << 0ll << 0ll << false;
    QTest::newRow("U+2029 counts two")
        << QStringLiteral("a\u2029b").toUtf8() << true << 2ll << 4ll << 2ll << 2ll << 3ll << false;
    QTest::newRow("stray continuation byte")
        << QByteArray("a\x80zzz") << true << 3ll << 4ll << 3ll << 3ll << 3ll << true;
    QTest::newRow("sequence cut") << QByteArray("a\xD0zzz") << true << 3ll << 3ll << 3ll << 3ll << 3ll
                                  << true;
}

void TestFirstScreenReading::caretBytePlace() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(qint64, caret);
    CaretBytePlace place(caret, utf8);
    if (!place.feed(bytes))
        place.end();
    QVERIFY(place.found());
    QTEST(place.byte(), "byte");
    QTEST(place.characterIndex(), "characterIndex");
    QTEST(place.index(), "index");
    QTEST(place.offset(), "offset");
    QTEST(place.doubtful(), "doubtful");
}

// Eight bytes at a time where the place is not among them: the same places as byte after byte, whatever
// the words' edges cut (CR LF, a character's bytes, U+2029).
void TestFirstScreenReading::wordsAtOnceAgreeWithBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    const QString mixed = QString::fromUcs4(U"жа\r\nб€\U0001F600x\ry\n\u2029z\r\r\n\n ");
    QByteArray utf8;
    QByteArray single;
    for (int i = 0; i < 80; ++i) {
        // Shifted by a byte each time, so that every edge falls everywhere in a word.
        utf8 += mixed.left(1 + i % 7).toUtf8() + mixed.toUtf8();
        single += cp1251Encode(mixed.left(1 + i % 7)) + "\r\n\r\r\nаб\n\n" + char(0xA9) + char(0xFF);
    }
    QTest::newRow("UTF-8") << utf8 << true;
    QTest::newRow("one byte a character") << single << false;
}

void TestFirstScreenReading::wordsAtOnceAgreeWithBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    for (qint64 caret = 0; caret < 2 * bytes.size() + 2; ++caret) {
        CaretBytePlace whole(caret, utf8);
        if (!whole.feed(bytes))
            whole.end();
        // Byte after byte; and a few bytes so, then the rest at once, the words starting elsewhere.
        CaretBytePlace bytewise(caret, utf8);
        CaretBytePlace shifted(caret, utf8);
        const qsizetype split = qMin<qsizetype>(caret % 11, bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytewise.feed(bytes.sliced(i, 1));
            if (i < split)
                shifted.feed(bytes.sliced(i, 1));
        }
        bytewise.end();
        shifted.feed(bytes.sliced(split));
        shifted.end();
        const QString at = QStringLiteral("caret %1").arg(caret);
        for (const CaretBytePlace* other : {&bytewise, &shifted}) {
            QVERIFY2(whole.byte() == other->byte(), qPrintable(at));
            QVERIFY2(whole.index() == other->index(), qPrintable(at));
            QVERIFY2(whole.characterIndex() == other->characterIndex(), qPrintable(at));
            QVERIFY2(whole.offset() == other->offset(), qPrintable(at));
        }
        QVERIFY2(!whole.doubtful(), qPrintable(at));
    }
}

// A caret far into a long file is counted in parts at once: the same place as walking all the way,
// wherever the parts' edges fall (the text made of a short stretch with every kind of break and
// character in it, the carets at places that put the edges elsewhere in it each time).
void TestFirstScreenReading::farCaretCountedInParts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<qint64>("caret");
    const QString mixed = QString::fromUcs4(U"Жа\r\nб€\U0001F600x\ry\n\u2029z\r\r\n\n слово ");
    const QByteArray utf8 = mixed.toUtf8().repeated(30 * 1024 * 1024 / mixed.toUtf8().size());
    const QString single = QStringLiteral("Жа\r\nбx\ry\nz\r\r\n\n слово ");
    const QByteArray win = cp1251Encode(single).repeated(30 * 1024 * 1024 / single.size());
    // Breaks one after another: the stretches' edges fall inside them.
    const QByteArray dense = QByteArray("x\r\n").repeated(10 * 1024 * 1024);
    const QByteArray paragraphs = QStringLiteral("ж\u2029").toUtf8().repeated(6 * 1024 * 1024);
    for (const qint64 caret : {20000001ll, 25000007ll, 29000013ll}) {
        QTest::addRow("UTF-8, %lld", caret) << utf8 << true << caret;
        QTest::addRow("cp1251, %lld", caret) << win << false << caret;
        QTest::addRow("CR LF after CR LF, %lld", caret) << dense << false << caret;
        QTest::addRow("U+2029 after U+2029, %lld", caret) << paragraphs << true << caret;
    }
    QTest::addRow("UTF-8, beyond the end") << utf8 << true << 100000000ll;
}

void TestFirstScreenReading::farCaretCountedInParts() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(qint64, caret);
    CaretBytePlace walked(caret, utf8);
    if (!walked.feed(bytes))
        walked.end();
    QTemporaryDir folder;
    const QString path = writeFile(folder, bytes);
    const std::optional<BackgroundLoad::Piece> piece = readFirstScreenPiece(path, Place(int(caret)));
    QVERIFY(piece);
    QCOMPARE(piece->utf8, utf8);
    QCOMPARE(piece->caretOffset, walked.offset());
    // The piece's caret on the character that the walk found, as the bytes there read.
    const QByteArray there = bytes.mid(walked.byte(), 64);
    const QString expected = utf8 ? QString::fromUtf8(there) : cp1251Decode(there);
    const qsizetype character = piece->caret - (walked.index() - walked.characterIndex());
    QCOMPARE(piece->text.mid(character, 16), expected.left(16));
}

// The first screen read ahead equals the one that the whole text gives (the program's result, as when
// the whole file is read first): the same characters, caret, selection and code page.
void TestFirstScreenReading::firstScreenIsTheWholeTexts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("caret"); // none: no Zkl stored
    QTest::addColumn<QString>("tag");
    const QString crlf = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\r\n"));
    const QByteArray win = cp1251Encode(crlf);
    const int middle = int(crlf.size() / 2 + 7);
    QTest::newRow("cp1251 CR LF, middle") << win << QVariant(middle) << "WIN";
    QTest::newRow("cp1251, at 0") << win << QVariant(0) << "WIN";
    QTest::newRow("cp1251, at the end") << win << QVariant(int(crlf.size())) << "WIN";
    QTest::newRow("cp1251, beyond the end") << win << QVariant(int(crlf.size()) + 500) << "WIN";
    // Inside the CR LF that ends line 9000: past it.
    const int insideCrlf =
        int(crlf.indexOf(QStringLiteral("009001"))) - int(QStringLiteral("Строка ").size()) - 1;
    QTest::newRow("cp1251, inside CR LF") << win << QVariant(insideCrlf) << "WIN";
    QTest::newRow("cp1251, none: all selected") << win << QVariant() << "WIN";
    const QString lf = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\n"));
    // Every lone break counts two: the caret's offset is far from its index.
    QTest::newRow("cp1251 LF") << cp1251Encode(lf) << QVariant(int(lf.size())) << "WIN";
    const QString cr = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\r"));
    QTest::newRow("cp1251 lone CR") << cp1251Encode(cr) << QVariant(int(cr.size()) - 99) << "WIN";
    const QString dos = numberedLines(20000, QStringLiteral("пан он"), QStringLiteral("\r\n"));
    QTest::newRow("cp866, middle") << cp866Bytes(dos) << QVariant(int(dos.size() / 2)) << "DOS";
    QTest::newRow("cp866, none: at the start") << cp866Bytes(dos) << QVariant() << "DOS";
    const QString russian = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\n"));
    QTest::newRow("UTF-8 2-byte, middle") << russian.toUtf8() << QVariant(middle) << "UTF-8";
    QTest::newRow("UTF-8, none: all selected") << russian.toUtf8() << QVariant() << "UTF-8";
    QTest::newRow("UTF-8 with its byte order mark")
        << QByteArray("\xEF\xBB\xBF") + russian.toUtf8() << QVariant(middle) << "UTF-8";
    const QString signs =
        numberedLines(20000, QString::fromUcs4(U"Знак € и \U0001F600\u2029"), QStringLiteral("\r\n"));
    QTest::newRow("UTF-8 3- and 4-byte, U+2029") << signs.toUtf8() << QVariant(middle) << "UTF-8";
    // The caret between the halves of a surrogate pair, far into the text.
    const QString far = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\n")) +
                        QString::fromUcs4(U"\U0001F600") + QStringLiteral("\n");
    QTest::newRow("UTF-8, inside a surrogate pair")
        << far.toUtf8() << QVariant(int(lf.size()) + 20000 + 1) << "UTF-8";
    QTest::newRow("UTF-8, at the end")
        << russian.toUtf8() << QVariant(int(russian.size()) + 20000) << "UTF-8";
    const QString long_ = numberedLines(800000, QStringLiteral("Строка"), QStringLiteral("\r\n"));
    QTest::newRow("cp1251, far into a long text")
        << cp1251Encode(long_) << QVariant(int(long_.size()) - 1000) << "WIN";
    QTest::newRow("short text") << cp1251Encode(QStringLiteral("Один.\r\nДва.")) << QVariant(8) << "WIN";
}

void TestFirstScreenReading::firstScreenIsTheWholeTexts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, caret);
    QFETCH(QString, tag);
    QTemporaryDir folder;
    const QString path = writeFile(folder, bytes);
    const Place place = caret.isValid() ? Place(caret.toInt()) : Place();
    TextView view;
    // The whole file first, as without the piece.
    BackgroundLoad whole(path, readWhole, QTextCharFormat(), view.documentDefaults(), place);
    QSignalSpy wholeDone(&whole, &BackgroundLoad::finished);
    QVERIFY(wholeDone.wait(60000));
    BackgroundLoad::Result expected = whole.takeResult();
    QCOMPARE(expected.tag, tag);

    BackgroundLoad load(path, readWhole, QTextCharFormat(), view.documentDefaults(), place, nullptr,
                        readFirstScreenPiece);
    QStringList order;
    connect(&load, &BackgroundLoad::firstScreen, [&] { order << QStringLiteral("first screen"); });
    connect(&load, &BackgroundLoad::finished, [&] { order << QStringLiteral("finished"); });
    QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("finished")), 60000);
    QCOMPARE(order, QStringList({QStringLiteral("first screen"), QStringLiteral("finished")}));
    QCOMPARE(load.firstScreenTag(), tag);
    BackgroundLoad::Preview first = load.takeFirstScreen();
    BackgroundLoad::Result result = load.takeResult();
    QVERIFY(result.firstScreenHolds);
    QVERIFY(!result.preview.document);
    QVERIFY(documentText(first) == documentText(expected.preview));
    QCOMPARE(first.selStart, expected.preview.selStart);
    QCOMPARE(first.selLength, expected.preview.selLength);
    QCOMPARE(first.textSelStart, expected.preview.textSelStart);
    QCOMPARE(result.preview.from, expected.preview.from);
    QCOMPARE(result.preview.to, expected.preview.to);
    QCOMPARE(result.preview.selStart, expected.preview.selStart);
    QCOMPARE(result.tag, expected.tag);
    QCOMPARE(result.utf8, expected.utf8);
    QVERIFY(result.text == expected.text);
}

// What cannot be told ahead is left to the whole file: no first screen of its own, the same result.
void TestFirstScreenReading::noFirstScreenWhenDoubtful_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("caret");
    const QString lines = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\n"));
    QTest::newRow("a name a book may have") << "книга.fb2" << cp1251Encode(lines) << 1000;
    QTest::newRow("one long line") << "книга.txt" << QByteArray(2000000, 'x') << 1000000;
    // ASCII for its first 64 K, UTF-8 later: the piece tells.
    QTest::newRow("UTF-8 after a long ASCII start")
        << "книга.txt" << QByteArray(70000, 'a') + "\n" + lines.toUtf8() << 500000;
    QTest::newRow("bytes that are not UTF-8 before the caret")
        << "книга.txt" << lines.toUtf8() + QByteArray("\xFF\n") + lines.toUtf8()
        << int(lines.size()) + 20000 + 1000;
    QTest::newRow("empty") << "книга.txt" << QByteArray() << 0;
}

void TestFirstScreenReading::noFirstScreenWhenDoubtful() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, caret);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    TextView view;
    BackgroundLoad load(path, readWhole, QTextCharFormat(), view.documentDefaults(), Place(caret), nullptr,
                        readFirstScreenPiece);
    QSignalSpy first(&load, &BackgroundLoad::firstScreen);
    QSignalSpy done(&load, &BackgroundLoad::finished);
    QVERIFY(done.wait(60000));
    QCOMPARE(first.count(), 0);
    BackgroundLoad::Result result = load.takeResult();
    QVERIFY(result.preview.document);
    QVERIFY(!result.firstScreenHolds);
}

// The file changed between the piece and the whole: the whole text's own first screen comes to replace it.
void TestFirstScreenReading::fileChangedMeanwhile() {
    QTemporaryDir folder;
    const QString text = numberedLines(20000, QStringLiteral("Строка"), QStringLiteral("\r\n"));
    const QString path = writeFile(folder, cp1251Encode(text));
    const QString changed = numberedLines(20000, QStringLiteral("Другая"), QStringLiteral("\r\n"));
    const auto pieceThenChange = [&](const QString& file, const Place& place) {
        std::optional<BackgroundLoad::Piece> piece = readFirstScreenPiece(file, place);
        writeFile(folder, cp1251Encode(changed));
        return piece;
    };
    TextView view;
    BackgroundLoad load(path, readWhole, QTextCharFormat(), view.documentDefaults(), Place(400000), nullptr,
                        pieceThenChange);
    QSignalSpy first(&load, &BackgroundLoad::firstScreen);
    QSignalSpy done(&load, &BackgroundLoad::finished);
    QVERIFY(done.wait(60000));
    QCOMPARE(first.count(), 1);
    QVERIFY(documentText(load.takeFirstScreen()).contains(QStringLiteral("Строка")));
    BackgroundLoad::Result result = load.takeResult();
    QVERIFY(!result.firstScreenHolds);
    const QString shown = documentText(result.preview);
    QVERIFY(shown == changed.mid(result.preview.from, result.preview.to - result.preview.from)
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Held back (as for the greeting), the whole file is not read, yet the first screen comes.
void TestFirstScreenReading::firstScreenBeforeTheWholeIsRead() {
    QTemporaryDir folder;
    const QString text = numberedLines(200000, QStringLiteral("Строка"), QStringLiteral("\r\n"));
    const QString path = writeFile(folder, cp1251Encode(text));
    std::atomic<bool> read = false;
    const auto reader = [&read](const QString& file) {
        read = true;
        return readWhole(file);
    };
    const auto gate = std::make_shared<LoadGate>(std::chrono::minutes(10));
    TextView view;
    BackgroundLoad load(path, reader, QTextCharFormat(), view.documentDefaults(), Place(int(text.size()) - 5),
                        gate, readFirstScreenPiece);
    QSignalSpy first(&load, &BackgroundLoad::firstScreen);
    QSignalSpy done(&load, &BackgroundLoad::finished);
    QVERIFY(first.wait(60000));
    QVERIFY(!read);
    QCOMPARE(done.count(), 0);
    const BackgroundLoad::Preview preview = load.takeFirstScreen();
    QVERIFY(documentText(preview).contains(QStringLiteral("Строка 199999 Строка")));
    QCOMPARE(preview.textSelStart, int(text.size()) - 5);
    gate->open();
    QVERIFY(done.wait(60000));
    QVERIFY(read);
    QVERIFY(load.takeResult().firstScreenHolds);
}

QTEST_MAIN(TestFirstScreenReading)
#include "tst_first_screen_reading.moc"
