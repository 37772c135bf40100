// Subtitles beside the sound: one cue per chunk, times from the samples written, over the voiced
// stretch of each chunk; the times in each format's notation.
#include "export/export_test_fixture.h"
#include "export/subtitle_writer.h"

#include "support/program_folder.h"

#include <QRegularExpression>

namespace {

// An end of -1 marks a cue whose format gives no end; the checks on ends and gaps are skipped for
// it.
struct Cue {
    qint64 start = 0; // milliseconds
    qint64 end = -1;
    QString text;
};

// Two fraction digits are hundredths, three are milliseconds. Empty hours count as 0, so "", "01",
// "01", "23" gives 61 * 1000 + 230 = 61230.
qint64 milliseconds(const QString& hours, const QString& minutes, const QString& seconds,
                    const QString& fraction) {
    const qint64 fractionMs = fraction.size() == 2 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    return ((hours.toLongLong() * 60 + minutes.toLongLong()) * 60 + seconds.toLongLong()) * 1000 + fractionMs;
}

// A file that cannot be opened gives an empty list, which the caller's check of the cue count then
// reports.
QList<Cue> readCues(const QString& path, SubtitleFormat format) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QList<Cue> cues;
    if (format == SubtitleFormat::Lrc) {
        // LRC has no hours, so the minutes may have any number of digits. With the multiline
        // option ^ and $ match at each line, and bracketed lines without such a time are passed
        // over.
        static const QRegularExpression line(QStringLiteral("^\\[(\\d+):(\\d\\d)\\.(\\d\\d)\\](.*)$"),
                                             QRegularExpression::MultilineOption);
        for (auto match = line.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            cues.append(
                {milliseconds(QString(), m.captured(1), m.captured(2), m.captured(3)), -1, m.captured(4)});
        }
        return cues;
    }
    // One pattern serves both SRT and WebVTT, as [,.] takes either fraction mark. It is not tied
    // to the line start and takes a single line of text; groups 1 to 4 are the start, 5 to 8 the
    // end, 9 the text.
    static const QRegularExpression cue(QStringLiteral(
        "(\\d\\d):(\\d\\d):(\\d\\d)[,.](\\d{3}) --> (\\d\\d):(\\d\\d):(\\d\\d)[,.](\\d{3})\\n(.*)\\n"));
    for (auto match = cue.globalMatch(text); match.hasNext();) {
        const auto m = match.next();
        cues.append({milliseconds(m.captured(1), m.captured(2), m.captured(3), m.captured(4)),
                     milliseconds(m.captured(5), m.captured(6), m.captured(7), m.captured(8)),
                     m.captured(9)});
    }
    return cues;
}

// Samples of up to 64 either way count as silence, so faint noise in a pause is not taken for
// voice.
bool voiced(qint16 sample) {
    return std::abs(sample) > 64;
}

} // namespace

class TestExportSubtitles : public QObject {
    Q_OBJECT
private slots:
    void cuesFollowTheVoicedStretches_data();
    void cuesFollowTheVoicedStretches();
    void timeNotation_data();
    void timeNotation();
    void cueTextsAreSafeInEachFormat();
};

void TestExportSubtitles::cuesFollowTheVoicedStretches_data() {
    QTest::addColumn<SubtitleFormat>("format");
    QTest::addColumn<int>("resolutionMs");
    QTest::newRow("srt") << SubtitleFormat::Srt << 1;
    QTest::newRow("vtt") << SubtitleFormat::WebVtt << 1;
    // LRC times are in hundredths of a second, so a start may lie up to 9 ms before the voice.
    QTest::newRow("lrc") << SubtitleFormat::Lrc << 10;
}

void TestExportSubtitles::cuesFollowTheVoicedStretches() {
    QFETCH(SubtitleFormat, format);
    QFETCH(int, resolutionMs);
    ExportFixture f;
    const QString target = f.path(QStringLiteral("book.wav"));
    // The first sentence ends in spaces and a line break, the second is hyphenated across lines;
    // the cues must show neither. With the four from fixtureBook that makes six cues.
    ExportJob job =
        f.job(QStringLiteral("Первая фраза.   \r\nВторая пере-\r\nнесённая фраза.") + fixtureBook(4), target);
    job.output.subtitles = {format};
    const ExportSummary summary = ExportFixture::run(job);
    QCOMPARE(summary.status, ExportSummary::Status::Completed);
    const QString subtitles = ExportOutput::subtitleName(target, format);
    QVERIFY(summary.files.contains(subtitles));

    const SoundFile sound(target);
    QVERIFY(sound.opened);
    const QList<Cue> cues = readCues(subtitles, format);
    // The count is checked first because the lines below index into the list.
    QCOMPARE(cues.size(), 6);
    QCOMPARE(cues[0].text, QStringLiteral("Первая фраза."));
    QCOMPARE(cues[1].text, QStringLiteral("Вторая перенесённая фраза."));

    // Turns milliseconds into a sample index, rounded down and held between 0 and the sample
    // count. The count itself may come back, so the result serves only as an exclusive end or as a
    // start tested against one.
    const auto sampleAt = [&](qint64 ms) {
        return qBound<qint64>(0, ms * sound.rate / 1000, qint64(sound.samples.size()));
    };
    qint64 previousEnd = 0;
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const Cue& cue = cues[i];
        QVERIFY2(cue.start >= previousEnd,
                 qPrintable(QStringLiteral("cue %1 starts before the one before ends").arg(i)));
        // Nothing is voiced between the cues: the gap is the pause between chunks. (LRC gives only starts.)
        for (qint64 s = sampleAt(previousEnd + 1); cue.end >= 0 && s < sampleAt(cue.start); ++s)
            QVERIFY2(!voiced(sound.samples[size_t(s)]),
                     qPrintable(QStringLiteral("voiced before cue %1").arg(i)));
        // The voice starts within the notation's resolution of the cue.
        bool starts = false;
        // The window is the resolution plus 1 ms, 2 ms for SRT and 11 ms for LRC, and a single
        // voiced sample in it is enough.
        for (qint64 s = sampleAt(cue.start); s < sampleAt(cue.start + resolutionMs + 1) && !starts; ++s)
            starts = voiced(sound.samples[size_t(s)]);
        QVERIFY2(starts, qPrintable(QStringLiteral("cue %1 at %2 ms: no voice").arg(i).arg(cue.start)));
        if (cue.end >= 0) {
            QVERIFY(cue.end > cue.start);
            bool ends = false;
            // The same window, laid before the end: the voice must still sound just before the cue
            // stops.
            for (qint64 s = sampleAt(cue.end - resolutionMs - 1); s < sampleAt(cue.end) && !ends; ++s)
                ends = voiced(sound.samples[size_t(s)]);
            QVERIFY2(ends,
                     qPrintable(QStringLiteral("cue %1 ends at %2 ms after the voice").arg(i).arg(cue.end)));
            previousEnd = cue.end;
        } else {
            // Without an end, the next cue is only required to start at least 1 ms after this one.
            previousEnd = cue.start + 1;
        }
    }
    // The tail after the last cue must be silent as well. LRC is left out because previousEnd is
    // then only just past the last start, with the voice still sounding.
    for (qint64 s = sampleAt(previousEnd + 1);
         s < qint64(sound.samples.size()) && format != SubtitleFormat::Lrc; ++s)
        QVERIFY2(!voiced(sound.samples[size_t(s)]), "voiced after the last cue");
}

void TestExportSubtitles::timeNotation_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("lrc");
    QTest::addColumn<QString>("srt");
    QTest::addColumn<QString>("vtt");
    QTest::newRow("zero") << qint64(0) << "[00:00.00]"
                          << "00:00:00,000"
                          << "00:00:00.000";
    // Hundredths are cut off, not rounded: 61239 ms is 1 min 1 s 239 ms, and 239 becomes .23.
    QTest::newRow("rounded down") << qint64(61239) << "[01:01.23]"
                                  << "00:01:01,239"
                                  << "00:01:01.239";
    // LRC carries the hours in its minutes, 10 * 60 = 600, and the 5 ms vanish in its hundredths.
    QTest::newRow("ten hours") << qint64(36000000 + 5) << "[600:00.00]"
                               << "10:00:00,005"
                               << "10:00:00.005";
    QTest::newRow("past a hundred hours") << qint64(360000000) << "[6000:00.00]"
                                          << "100:00:00,000"
                                          << "100:00:00.000";
}

void TestExportSubtitles::timeNotation() {
    QFETCH(qint64, ms);
    QFETCH(QString, lrc);
    QFETCH(QString, srt);
    QFETCH(QString, vtt);
    QCOMPARE(SubtitleWriter::lrcTime(ms), lrc);
    QCOMPARE(SubtitleWriter::srtTime(ms), srt);
    QCOMPARE(SubtitleWriter::vttTime(ms), vtt);
}

// In WebVTT the characters <, > and & have a meaning of their own, and "-->" marks a time line, so
// the text must be escaped to be shown as written.
void TestExportSubtitles::cueTextsAreSafeInEachFormat() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a.vtt"));
    // At 1000 samples a second, the positions passed to add() read directly as milliseconds: 10
    // becomes 00:00:00.010.
    SubtitleWriter vtt(path, SubtitleFormat::WebVtt, 1000, QStringLiteral("t"));
    QVERIFY(vtt.open());
    QVERIFY(vtt.add(0, 10, QStringLiteral("a <b> & c --> d")));
    QVERIFY(vtt.commit());
    // Comparing the whole file also fixes the header and the blank lines, and shows that the title
    // "t" is not written here.
    QCOMPARE(readWholeFile(path),
             QByteArray("WEBVTT\n\n00:00:00.000 --> 00:00:00.010\na &lt;b&gt; &amp; c --&gt; d\n\n"));
}

QTEST_MAIN(TestExportSubtitles)
#include "tst_export_subtitles.moc"
