// An export that was cancelled goes on from the chunks already spoken, kept in the cache, and gives the
// same file as an export that ran through; the cache goes once the export is complete.
#include "export/export_test_fixture.h"
#include "export/exporter.h"
#include "support/program_folder.h"

#include <sys/stat.h>

class TestExportResume : public QObject {
    Q_OBJECT
private slots:
    void resumedExportEqualsUninterrupted_data();
    void resumedExportEqualsUninterrupted();
};

void TestExportResume::resumedExportEqualsUninterrupted_data() {
    QTest::addColumn<AudioFormat>("format");
    QTest::addColumn<QString>("speedOnResume");
    QTest::addColumn<bool>("reused");
    QTest::addColumn<bool>("cacheElsewhere");
    QTest::newRow("wav") << AudioFormat::Wav << "\\Spd=70\\" << true << false;
    QTest::newRow("flac in parts") << AudioFormat::Flac << "\\Spd=70\\" << true << false;
    // The cache is keyed by the voice settings too: at another speed nothing is taken from it.
    QTest::newRow("another speed") << AudioFormat::Wav << "\\Spd=120\\" << false << false;
    // The unfinished WAV file cannot be kept in a cache on another file system: its chunks get files.
    QTest::newRow("wav, cache on another file system") << AudioFormat::Wav << "\\Spd=70\\" << true << true;
}

void TestExportResume::resumedExportEqualsUninterrupted() {
    QFETCH(AudioFormat, format);
    QFETCH(QString, speedOnResume);
    QFETCH(bool, reused);
    QFETCH(bool, cacheElsewhere);
    const QString text = fixtureBook(30);
    const QString name = QStringLiteral("book.") + AudioFormats::extension(format);
    const int split = format == AudioFormat::Flac ? 1 : 0;

    ExportFixture whole;
    ExportJob wholeJob = whole.job(text, whole.path(name), format);
    wholeJob.output.splitMinutes = split;
    wholeJob.speedTag = speedOnResume;
    const ExportSummary ran = ExportFixture::run(wholeJob);
    QCOMPARE(ran.status, ExportSummary::Status::Completed);

    ExportFixture resumed;
    ExportJob first = resumed.job(text, resumed.path(name), format);
    first.output.splitMinutes = split;
    QTemporaryDir memoryCache(QStringLiteral("/dev/shm/vocalibrum-cache-XXXXXX"));
    if (cacheElsewhere) {
        struct stat folder {
        }, cache{};
        if (!memoryCache.isValid() ||
            stat(QFile::encodeName(resumed.folder.path()).constData(), &folder) != 0 ||
            stat(QFile::encodeName(memoryCache.path()).constData(), &cache) != 0 ||
            folder.st_dev == cache.st_dev)
            QSKIP("no other file system at /dev/shm");
        first.cacheRoot = memoryCache.path();
    }
    {
        ExportSession session(first);
        Exporter* exporter = &session.exporter();
        connect(
            exporter, &Exporter::chunkWritten, exporter,
            [exporter](int index) {
                if (index == 6)
                    exporter->cancel();
            },
            Qt::DirectConnection);
        QCOMPARE(ExportFixture::run(session).status, ExportSummary::Status::Cancelled);
    }
    QCOMPARE(resumed.entries(), QStringList{});
    ExportJob second = first;
    second.speedTag = speedOnResume;
    const ExportSummary done = ExportFixture::run(second);
    QCOMPARE(done.status, ExportSummary::Status::Completed);
    if (reused)
        QVERIFY2(done.progress.chunksFromCache >= 7,
                 qPrintable(QString::number(done.progress.chunksFromCache)));
    else
        QCOMPARE(done.progress.chunksFromCache, 0);
    QCOMPARE(done.progress.chunksWritten, ran.progress.chunksWritten);

    QCOMPARE(done.files.size(), ran.files.size());
    for (qsizetype i = 0; i < ran.files.size(); ++i) {
        QCOMPARE(QFileInfo(done.files[i]).fileName(), QFileInfo(ran.files[i]).fileName());
        QVERIFY2(readWholeFile(done.files[i]) == readWholeFile(ran.files[i]), qPrintable(done.files[i]));
    }
    // Complete: nothing of it stays in the cache.
    QCOMPARE(QDir(first.cacheRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

QTEST_MAIN(TestExportResume)
#include "tst_export_resume.moc"
