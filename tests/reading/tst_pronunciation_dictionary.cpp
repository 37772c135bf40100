/*
 * Checks how the pronunciation dictionary is read from its file and applied to a chunk of text.
 * Load() turns "word=replacement" lines into two parallel lists, and apply() runs the entries over
 * the chunk in file order, each on the result of the one before. The tests cover line ends,
 * encodings and load errors, compare apply() with a plain replace loop on random text, and check
 * the limit on how far a chunk may grow. The last one loads the dictionary that goes with the
 * program.
 */
#include "core/runtime_error.h"
#include "reading/pronunciation_dictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the test puts under the dictionary's name before loading: a file with the row's content,
// nothing at all, or a directory.
enum Source { File, Missing, Folder };

} // namespace

// Lets the enum travel through the test table as a column type. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Source)

class TestPronunciationDictionary : public QObject {
    Q_OBJECT
private slots:
    void loadAndApply_data();
    void loadAndApply();
    void skipsNoMatch();
    void growthIsBounded_data();
    void growthIsBounded();
    void shippedDictionary();
};

void TestPronunciationDictionary::loadAndApply_data() {
    QTest::addColumn<Source>("source");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");

    // Rows that must load: error 0 and an empty message stand for "nothing thrown".
    auto entries = [](const char* name, const QByteArray& content, const QString& chunk,
                      const QString& expected) {
        QTest::newRow(name) << File << content << chunk << expected << 0 << QString();
    };
    // Rows that must fail to load. Chunk and expected text stay empty because the test returns
    // before it would apply anything.
    auto failure = [](const char* name, Source source, const QByteArray& content, int error,
                      const QString& message) {
        QTest::newRow(name) << source << content << QString() << QString() << error << message;
    };

    entries("abbreviation", "т.е.=то есть\r\n", "это т.е. так", "это то есть так");
    entries("empty word changes nothing", "=икс\r\n", "абв", "абв");
    entries("empty replacement deletes", "ну =\r\n", "ну ну да", "да");
    // Nothing is trimmed: the word is "а " and the replacement " б", so "да нет" gives "д" + " б"
    // + "нет".
    entries("spaces belong to both sides", "а = б\r\n", "да нет", "д бнет");
    entries("split at the first equals", "a=b=c\r\n", "xa", "xb=c");
    entries("capitals lower-cased", "ГОД=Лет\r\n", "год", "лет");
    // "ба" becomes "бб" by the first entry, then "вв" by the second. With the two lines swapped,
    // as in the "order matters" row, it goes "ва", then "вб".
    entries("later entry sees earlier result", "а=б\r\nб=в\r\n", "ба", "вв");
    // "абд" turns into "авгд", a word that was not in the chunk at the start, so entries cannot be
    // ruled out by looking at the original text alone.
    entries("later entry matches what an earlier one joined", "б=вг\r\nавгд=x\r\n", "абд", "x");
    entries("order matters", "б=в\r\nа=б\r\n", "ба", "вб");
    entries("inserted text not rescanned", "а=аа\r\n", "а а", "аа аа");
    // Five letters hold two whole pairs; the fifth is left over.
    entries("matches left to right without overlap", "аа=б\r\n", "ааааа", "бба");
    entries("part of a longer word", "кот=кит\r\n", "котлета", "китлета");
    entries("dot of line mode", "г.=год\r\n", "в 2024 г.", "в 2024 год");
    entries("no match", "кот=кит\r\n", "пёс", "пёс");
    entries("LF line ends", "a=b\nc=d\n", "ac", "bd");
    entries("CR line ends", "a=b\rc=d\r", "ac", "bd");
    entries("last line unterminated", "a=b\r\nc=d", "ac", "bd");
    // "\r\n" has to count as one line end. Taken as two, it would leave an empty line, which is an
    // error.
    entries("mixed line ends", "a=b\r\nc=d\ne=f\rg=h", "aceg", "bdfh");
    // Left in place, the mark would become part of the first word, which would then match nothing.
    entries("UTF-8 byte order mark dropped", "\xEF\xBB\xBF\xD0\xB0=\xD0\xB1\n", "а", "б");
    // The other Cyrillic rows are UTF-8 without a mark, so the encoding must be told from the
    // bytes: 0xC0 cannot occur in UTF-8.
    entries("Windows-1251", "\xC0\xE1=\xE2\xE3\r\n", "аб", "вг");

    // One line short of the limit, so that one more line just fits and two more are too many. No
    // filler word contains "q", so only the last line can turn "q" into "z", which shows that it
    // was loaded.
    QByteArray full;
    for (int i = 0; i < PronunciationDictionary::MaxLines - 1; ++i)
        full += "w" + QByteArray::number(i) + "x=y\r\n";
    entries("most lines allowed", full + "q=z\r\n", "q", "z");

    failure("missing file", Missing, QByteArray(), 53, "Словарь glukdig.txt не найден");
    failure("folder in place of the file", Folder, QByteArray(), 75, "Словарь glukdig.txt не читается");
    failure("empty file", File, QByteArray(), 5, "Словарь glukdig.txt пуст");
    // A lone line end is one empty line, not an empty file, hence a different message from the row
    // above.
    failure("only a line end", File, "\r\n", 5, "Словарь glukdig.txt, строка 1: нет знака \"=\"");
    failure("empty line inside", File, "a=b\r\n\r\nc=d\r\n", 5,
            "Словарь glukdig.txt, строка 2: нет знака \"=\"");
    failure("empty line at the end", File, "a=b\r\n\r\n", 5,
            "Словарь glukdig.txt, строка 2: нет знака \"=\"");
    failure("line without equals", File, "a=b\nc=d\nxyz\n", 5,
            "Словарь glukdig.txt, строка 3: нет знака \"=\"");
    failure("too many lines", File, full + "q=z\r\nr=s\r\n", 6, "Словарь glukdig.txt: больше 32767 строк");
}

void TestPronunciationDictionary::loadAndApply() {
    QFETCH(Source, source);
    QFETCH(QByteArray, content);
    QFETCH(QString, chunk);
    QFETCH(QString, expected);
    QFETCH(int, error);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previousFolder = QDir::currentPath();
    // The dictionary is opened by a bare name, which is looked up in the current folder.
    QVERIFY(QDir::setCurrent(dir.path()));
    if (source == File) {
        // The file object ends with this block, which closes it and writes its buffer out before
        // Load() reads the same name.
        QFile file(QStringLiteral("glukdig.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (source == Folder) {
        QVERIFY(QDir().mkdir(QStringLiteral("glukdig.txt")));
    }

    PronunciationDictionary dictionary;
    // Old content, to show below that a failed load leaves both lists untouched.
    dictionary.DictWords = QStringList{QStringLiteral("old")};
    dictionary.DictReplacements = QStringList{QStringLiteral("new")};
    int thrown = 0;
    QString description;
    try {
        // Startup opens it by its bare name in the program folder.
        dictionary.Load(QStringLiteral("glukdig.txt"));
    } catch (const RuntimeError& e) {
        thrown = e.number();
        description = e.description();
    }
    // Restored before the comparisons, since a failing one returns from the test at once, and the
    // temporary folder is deleted on return.
    QDir::setCurrent(previousFolder);

    QCOMPARE(thrown, error);
    QCOMPARE(description, message);
    if (error != 0) {
        // A failed load keeps what was there.
        QCOMPARE(dictionary.DictWords, QStringList{QStringLiteral("old")});
        QCOMPARE(dictionary.DictReplacements, QStringList{QStringLiteral("new")});
        return;
    }
    // The lists are paired by index, so they must be equally long.
    QCOMPARE(dictionary.DictWords.size(), dictionary.DictReplacements.size());
    QCOMPARE(dictionary.apply(chunk), expected);
}

void TestPronunciationDictionary::skipsNoMatch() {
    // Apply skips entries that cannot occur in the text; whatever it skips, the result must be that of
    // replacing entry after entry. Words over a three-letter alphabet match often and build on each
    // other's replacements.
    QRandomGenerator random(866);
    // Both bounds are included: bounded(n) gives 0 to n - 1, so randomText(1, 4) adds 0 to 3 to 1.
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    auto randomText = [&random](int minLength, int maxLength) {
        QString text;
        const int length = minLength + random.bounded(maxLength - minLength + 1);
        for (int i = 0; i < length; ++i)
            text += QStringLiteral("аб ").at(random.bounded(3));
        return text;
    };
    for (int trial = 0; trial < 300; ++trial) {
        PronunciationDictionary dictionary;
        for (int i = 0; i < 12; ++i) {
            dictionary.DictWords.append(randomText(1, 4));
            dictionary.DictReplacements.append(randomText(0, 3));
        }
        const QString chunk = randomText(0, 40);
        QString expected = chunk;
        // The plain form of apply() to compare with: each entry in turn, none skipped.
        for (int i = 0; i < dictionary.DictWords.size(); ++i) {
            // QString::replace() with an empty word would insert the replacement between all
            // characters. The words here have at least one character, so this matters only if that
            // minimum is lowered.
            if (!dictionary.DictWords.at(i).isEmpty())
                expected.replace(dictionary.DictWords.at(i), dictionary.DictReplacements.at(i));
            // Cut after each entry and not once at the end, because the next entry must see the
            // shortened text. The limit comes from the original chunk's length, not the grown one.
            expected.truncate(PronunciationDictionary::lengthLimit(chunk.size()));
        }
        QCOMPARE(dictionary.apply(chunk), expected);
    }
}

void TestPronunciationDictionary::growthIsBounded_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("replacements");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("cut");

    // Two UTF-16 units, so a cut by length can fall in its middle.
    const QString emoji = QStringLiteral("\U0001F600");
    // Unbounded, forty doublings of every "а": about 2^40 characters.
    QTest::newRow("entries feeding each other")
        << QStringList(40, QStringLiteral("а")) << QStringList(40, QStringLiteral("аа"))
        << QStringLiteral("мама.")
        << QStringLiteral("м") + QString(PronunciationDictionary::lengthLimit(5) - 1, u'а') << true;
    // Two letters would grow to 2000; the text is cut in the middle of what the replacements put
    // in.
    QTest::newRow("one replacement far longer than the chunk")
        << QStringList{QStringLiteral("x")} << QStringList{QString(1000, u'y')} << QStringLiteral("xx")
        << QString(PronunciationDictionary::lengthLimit(2), u'y') << true;
    // The first entry fills the text up to the limit, and the second then swaps each "y" for one
    // "z", so the length stays at the limit.
    QTest::newRow("entries after the cut still apply")
        << QStringList{QStringLiteral("x"), QStringLiteral("y")}
        << QStringList{QString(1000, u'y'), QStringLiteral("z")} << QStringLiteral("x")
        << QString(PronunciationDictionary::lengthLimit(1), u'z') << true;
    // "b" takes one unit, so an even limit leaves an odd number for the pairs. With a limit of
    // 100, say, 49 pairs fit in the remaining 99 units, and the half pair at the end must go too.
    QTest::newRow("half a character is not left at the cut")
        << QStringList{QStringLiteral("a")} << QStringList{emoji.repeated(200)} << QStringLiteral("ba")
        << QStringLiteral("b") + emoji.repeated((PronunciationDictionary::lengthLimit(2) - 2) / 2) << true;
    // Four characters grow to 25, three times 5 plus 10, so a short chunk needs room for far more
    // than a small multiple of its length. The double space is one from each replacement.
    QTest::newRow("numbers spelled out stay whole")
        << QStringList{QStringLiteral("5"), QStringLiteral("%")}
        << QStringList{QStringLiteral("пять "), QStringLiteral(" процентов")} << QStringLiteral("555%")
        << QStringLiteral("пять пять пять  процентов") << false;
    // 4000 characters that grow to 10000, two and a half times as long, and must not be cut.
    const QString longChunk = QStringLiteral("год ").repeated(1000);
    QTest::newRow("a long chunk may grow by its factor")
        << QStringList{QStringLiteral("год")} << QStringList{QStringLiteral("лет").repeated(3)} << longChunk
        << QStringLiteral("летлетлет ").repeated(1000) << false;
}

void TestPronunciationDictionary::growthIsBounded() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, replacements);
    QFETCH(QString, chunk);
    QFETCH(QString, expected);
    QFETCH(bool, cut);
    PronunciationDictionary dictionary;
    dictionary.DictWords = words;
    dictionary.DictReplacements = replacements;
    // Starts as the opposite of the expected value, so the comparison passes only if apply()
    // really writes the flag, whether true or false.
    bool wasCut = !cut;
    QCOMPARE(dictionary.apply(chunk, &wasCut), expected);
    QCOMPARE(wasCut, cut);
}

void TestPronunciationDictionary::shippedDictionary() {
    // The build copies the program's files next to the executables.
    PronunciationDictionary dictionary;
    // A full path, so the test does not depend on the folder it is started from.
    dictionary.Load(QCoreApplication::applicationDirPath() + QStringLiteral("/glukdig.txt"));
    QVERIFY(!dictionary.DictWords.isEmpty());
    for (const QString& word : dictionary.DictWords)
        QVERIFY2(!word.isEmpty(), "an empty word would do nothing");
    // The "5" stays a digit while "%" and "г." are spelled out, and the final full stop is kept.
    QCOMPARE(dictionary.apply(QStringLiteral("рост на 5% за 2024 г.")),
             QStringLiteral("рост на 5 процентов за 2024 год."));
}

// No window is needed, but applicationDirPath() needs an application object, which this main
// creates without a GUI.
QTEST_GUILESS_MAIN(TestPronunciationDictionary)
#include "tst_pronunciation_dictionary.moc"
