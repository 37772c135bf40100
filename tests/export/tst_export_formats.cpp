// Saving speech in each format: the file reads back with libsndfile, as long as the speech that was
// made (to a few milliseconds), not silent, at the format's rate, with its tags.
#include "export/export_test_fixture.h"

// Runs whole exports through ExportFixture and opens the results again with SoundFile. The first
// test takes a format for each row and compares the file with the export's own count of samples,
// so neither side depends on a fixed length for the text. The second exports one text twice in
// each lossy format, at the lowest and the highest quality, and compares the sizes.
class TestExportFormats : public QObject {
    Q_OBJECT
private slots:
    void eachFormatReadsBackAsLongAsTheSpeech_data();
    void eachFormatReadsBackAsLongAsTheSpeech();
    void qualityChangesTheSizeOfLossyFiles();
};

void TestExportFormats::eachFormatReadsBackAsLongAsTheSpeech_data() {
    QTest::addColumn<AudioFormat>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("keepsSoftware");
    QTest::newRow("wav") << AudioFormat::Wav << 22050 << true;
    QTest::newRow("flac") << AudioFormat::Flac << 22050 << true;
    QTest::newRow("ogg") << AudioFormat::Vorbis << 22050 << true;
    QTest::newRow("opus") << AudioFormat::Opus << 48000 << true;
    // libsndfile writes the encoder's name into MP3 files but reads no such tag back.
    QTest::newRow("mp3") << AudioFormat::Mp3 << 22050 << false;
}

void TestExportFormats::eachFormatReadsBackAsLongAsTheSpeech() {
    QFETCH(AudioFormat, format);
    QFETCH(int, rate);
    QFETCH(bool, keepsSoftware);
    ExportFixture f;
    const QString target = f.path(QStringLiteral("Книга.") + AudioFormats::extension(format));
    const ExportSummary summary = ExportFixture::run(f.job(fixtureBook(), target, format));
    QCOMPARE(summary.status, ExportSummary::Status::Completed);
    QCOMPARE(summary.files, QStringList{target});
    // The folder holds the target and nothing else, hidden or temporary files included if
    // entries() lists them.
    QCOMPARE(f.entries(), QStringList{QFileInfo(target).fileName()});

    const SoundFile sound(target);
    QVERIFY(sound.opened);
    QCOMPARE(sound.channels, 1);
    QCOMPARE(sound.rate, rate);
    // Lengths are compared in seconds because the rates may differ: 220500 samples made at 22050
    // are 10 s, and so are 480000 read from an Opus file at 48000. The tolerance of 0.005 s is
    // about 110 samples at 22050.
    const double made = double(summary.progress.samplesWritten) / summary.progress.sampleRate;
    QVERIFY2(made > 10.0, qPrintable(QString::number(made)));
    QVERIFY2(std::abs(sound.seconds() - made) < 0.005,
             qPrintable(QStringLiteral("%1 s in the file, %2 s made").arg(sound.seconds()).arg(made)));
    QVERIFY2(sound.rms() > 500.0, qPrintable(QString::number(sound.rms())));
    // The title is the target's file name without its extension.
    QCOMPARE(sound.title, QStringLiteral("Книга"));
    if (keepsSoftware)
        QVERIFY2(sound.software.startsWith(QStringLiteral("Vocalibrum")), qPrintable(sound.software));
}

void TestExportFormats::qualityChangesTheSizeOfLossyFiles() {
    ExportFixture f;
    for (AudioFormat format : {AudioFormat::Vorbis, AudioFormat::Opus, AudioFormat::Mp3}) {
        // The first size is for the lowest quality, the second for the highest.
        qint64 sizes[2] = {};
        for (int i = 0; i < 2; ++i) {
            // The names q0 and q1 keep the second export from meeting the first one's file.
            ExportJob job =
                f.job(fixtureBook(3), f.path(QStringLiteral("q%1.").arg(i) + AudioFormats::extension(format)),
                      format);
            job.output.quality = i == 0 ? AudioFormats::MinQuality : AudioFormats::MaxQuality;
            QCOMPARE(ExportFixture::run(job).status, ExportSummary::Status::Completed);
            sizes[i] = QFileInfo(job.output.target).size();
        }
        // A factor of two cannot come from small differences in headers or tags, so the quality
        // must have reached the encoder.
        QVERIFY2(sizes[1] > 2 * sizes[0], qPrintable(QStringLiteral("%1: %2 and %3 bytes")
                                                         .arg(AudioFormats::nameOf(format))
                                                         .arg(sizes[0])
                                                         .arg(sizes[1])));
    }
}

QTEST_MAIN(TestExportFormats)
#include "tst_export_formats.moc"
