// A long book in numbered parts of at most N minutes, cut between chunks: together the parts hold the
// whole speech, each part with its own subtitles from its own start, tagged with its number.
#include "export/export_output.h"
#include "export/export_test_fixture.h"
#include "support/program_folder.h"

namespace {

// The first two lines of a block are the cue's number and its time, so field 2 onward is the text,
// kept whole even if it runs over several lines.
QStringList cueTexts(const QString& srt) {
    QStringList texts;
    const QStringList blocks =
        QString::fromUtf8(readWholeFile(srt)).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString& block : blocks)
        texts << block.section(u'\n', 2);
    return texts;
}

qint64 firstCueMs(const QString& srt) {
    const QString time =
        QString::fromUtf8(readWholeFile(srt)).section(u'\n', 1, 1).section(QStringLiteral(" --> "), 0, 0);
    const QTime parsed = QTime::fromString(time, QStringLiteral("hh:mm:ss,zzz"));
    return parsed.isValid() ? parsed.msecsSinceStartOfDay() : -1;
}

} // namespace

class TestExportSplit : public QObject {
    Q_OBJECT
private slots:
    void partsHoldTheWholeSpeechCutBetweenChunks();
    void partNames_data();
    void partNames();
    void existingPartsAreFound();
};

// The same text is exported twice, unsplit and then in one-minute parts; the unsplit sound and
// subtitles are the reference that the joined parts must equal.
void TestExportSplit::partsHoldTheWholeSpeechCutBetweenChunks() {
    ExportFixture f;
    const QString text = fixtureBook(45);
    ExportJob whole = f.job(text, f.path(QStringLiteral("whole.wav")));
    whole.output.subtitles = {SubtitleFormat::Srt};
    const ExportSummary one = ExportFixture::run(whole);
    QCOMPARE(one.status, ExportSummary::Status::Completed);
    const SoundFile all(f.path(QStringLiteral("whole.wav")));
    // More than 130 s cannot fit in two parts of 60 s, so there is at least one middle part with a
    // cut on both sides.
    QVERIFY2(all.seconds() > 130.0, qPrintable(QString::number(all.seconds())));

    ExportJob parts = f.job(text, f.path(QStringLiteral("book.wav")));
    parts.output.subtitles = {SubtitleFormat::Srt};
    parts.output.splitMinutes = 1;
    const ExportSummary split = ExportFixture::run(parts);
    QCOMPARE(split.status, ExportSummary::Status::Completed);
    // At least as many parts as whole minutes, numbered from 01, each sound with its subtitles.
    const qsizetype count = split.files.size() / 2;
    // This is a lower bound, as a cut between chunks can leave a part shorter than a minute: 131 s
    // needs at least 3 parts.
    QVERIFY(count >= qsizetype(std::ceil(all.seconds() / 60.0)));
    for (qsizetype i = 0; i < count; ++i) {
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // The summary lists each part's sound and then its subtitles, so part i is at 2i and 2i +
        // 1; the loop below relies on this order.
        QCOMPARE(split.files[2 * i], f.path(QStringLiteral("book-%1.wav").arg(number)));
        QCOMPARE(split.files[2 * i + 1], f.path(QStringLiteral("book-%1.srt").arg(number)));
    }
    std::vector<qint16> joined;
    QStringList cues;
    for (qsizetype i = 0; i < split.files.size(); i += 2) {
        const SoundFile part(split.files[i]);
        QVERIFY2(part.seconds() <= 60.0,
                 qPrintable(QStringLiteral("%1: %2 s").arg(split.files[i]).arg(part.seconds())));
        // This holds for the last part too, so fixtureBook's length must not leave a short tail.
        QVERIFY(part.seconds() > 20.0);
        // The number in the title and the track tag has no leading zero, unlike the one in the
        // file name: 1 beside "book-01.wav".
        QCOMPARE(part.title, QStringLiteral("book, часть %1").arg(i / 2 + 1));
        QCOMPARE(part.track, QString::number(i / 2 + 1));
        joined.insert(joined.end(), part.samples.begin(), part.samples.end());
        // A part begins with a chunk: its first cue comes at once.
        QVERIFY2(firstCueMs(split.files[i + 1]) < 300, qPrintable(split.files[i + 1]));
        cues << cueTexts(split.files[i + 1]);
    }
    // Exact equality means that a cut neither drops nor repeats a sample, nor adds silence.
    QVERIFY(joined == all.samples);
    // Only the texts can be compared, because the times start again in each part.
    QCOMPARE(cues, cueTexts(f.path(QStringLiteral("whole.srt"))));
}

void TestExportSplit::partNames_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::newRow("two digits") << "/b/book.ogg" << 7 << 12 << "/b/book-07.ogg";
    // The number is padded to the width of the count but to no less than two digits: 3 of 150 is
    // 003, 7 of 12 is 07.
    QTest::newRow("as many as the count needs") << "/b/book.ogg" << 3 << 150 << "/b/book-003.ogg";
    // Only the last suffix moves behind the number; "my.book" stays whole.
    QTest::newRow("dots in the name") << "/b/my.book.mp3" << 1 << 1 << "/b/my.book-01.mp3";
    QTest::newRow("no extension") << "/b/book" << 2 << 2 << "/b/book-02";
}

void TestExportSplit::partNames() {
    QFETCH(QString, target);
    QFETCH(int, part);
    QFETCH(int, count);
    QFETCH(QString, name);
    QCOMPARE(ExportOutput::partName(target, part, count), name);
}

void TestExportSplit::existingPartsAreFound() {
    QTemporaryDir folder;
    for (const char* name :
         {"book-01.ogg", "book-002.srt", "book-1.ogg", "bookish-01.ogg", "book-01.txt", "book.ogg"})
        QFile(folder.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    OutputSettings settings;
    settings.target = folder.filePath(QStringLiteral("book.ogg"));
    settings.subtitles = {SubtitleFormat::Srt};
    settings.splitMinutes = 30;
    // One digit, another stem, another extension or no number rules a file out. Widths may differ
    // between parts, and the list is in name order: "book-002" comes before "book-01".
    QCOMPARE(ExportOutput::existingFiles(settings),
             (QStringList{folder.filePath(QStringLiteral("book-002.srt")),
                          folder.filePath(QStringLiteral("book-01.ogg"))}));
    // Zero means no splitting, so now only the plain target counts and the numbered files are
    // ignored.
    settings.splitMinutes = 0;
    QCOMPARE(ExportOutput::existingFiles(settings), QStringList{folder.filePath(QStringLiteral("book.ogg"))});
}

QTEST_MAIN(TestExportSplit)
#include "tst_export_split.moc"
