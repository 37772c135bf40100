// The engine's faults in the middle of a book: a chunk it dies on is missing and named in the summary
// while the export goes on; a host that hangs is restarted; an engine that cannot speak at all stops the
// export with a message instead of writing silence.
#include "export/export_test_fixture.h"
#include "export/exporter.h"
#include "support/program_folder.h"

#include <csignal>
#include <unistd.h>

namespace {

// The engine host processes this process started.
QList<pid_t> engineHosts() {
    QList<pid_t> hosts;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (name.startsWith("vocalibrum-spee") && fields.size() > 1 && fields[1].toInt() == getpid())
            hosts << pid;
    }
    return hosts;
}

const QString kCrashing = QStringLiteral("а . ").repeated(60);

} // namespace

class TestExportEngineFaults : public QObject {
    Q_OBJECT
private slots:
    void chunkTheEngineDiesOnIsMissingAndNamed();
    void hungHostIsRestarted();
    void engineThatCannotSpeakStopsTheExport_data();
    void engineThatCannotSpeakStopsTheExport();
};

void TestExportEngineFaults::chunkTheEngineDiesOnIsMissingAndNamed() {
    ExportFixture f;
    const QString first = QStringLiteral("Первая строка книги.\r\n");
    const QString text = first + kCrashing + QStringLiteral("\r\nТретья строка.\r\nЧетвёртая строка.\r\n");
    ExportJob job = f.job(text, f.path(QStringLiteral("book.wav")));
    job.mode = ReadingMode::Lines;
    job.output.subtitles = {SubtitleFormat::Srt};
    const ExportSummary summary = ExportFixture::run(job);
    QCOMPARE(summary.status, ExportSummary::Status::Completed);
    QCOMPARE(summary.unspoken.size(), 1);
    QCOMPARE(summary.unspoken[0].index, 1);
    QCOMPARE(summary.unspoken[0].offset, int(first.size()));
    QVERIFY2(summary.unspoken[0].excerpt.startsWith(QStringLiteral("а . а . а")),
             qPrintable(summary.unspoken[0].excerpt));
    // Only the copy of the engine made for that chunk died: no host had to be started again.
    QCOMPARE(summary.engineRestarts, 0);
    QVERIFY2(ExportTexts::summary(summary).contains(
                 QStringLiteral("Не удалось озвучить фрагмент 2 (знак %1)").arg(first.size() + 1)),
             qPrintable(ExportTexts::summary(summary)));

    // The other lines are all there, and only they have cues.
    const SoundFile sound(f.path(QStringLiteral("book.wav")));
    QVERIFY(sound.seconds() > 3.0);
    QVERIFY(sound.rms() > 500.0);
    const QString cues = QString::fromUtf8(readWholeFile(f.path(QStringLiteral("book.srt"))));
    QVERIFY(cues.contains(QStringLiteral("Первая строка книги.")));
    QVERIFY(cues.contains(QStringLiteral("Четвёртая строка.")));
    QVERIFY(!cues.contains(QStringLiteral("а . а")));
}

void TestExportEngineFaults::hungHostIsRestarted() {
    ExportFixture f;
    ExportJob job = f.job(fixtureBook(20), f.path(QStringLiteral("book.ogg")), AudioFormat::Vorbis);
    job.jobs = 1;
    job.watchdogMs = 1000;
    ExportSession session(std::move(job));
    Exporter* exporter = &session.exporter();
    QList<pid_t> stopped;
    // Once the first chunk is in the file, the host stops answering, as a host stopped by a signal does.
    connect(
        exporter, &Exporter::chunkWritten, exporter,
        [&stopped](int index) {
            if (index != 0)
                return;
            stopped = engineHosts();
            for (pid_t pid : stopped)
                kill(pid, SIGSTOP);
        },
        Qt::DirectConnection);
    const ExportSummary summary = ExportFixture::run(session);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(summary.status, ExportSummary::Status::Completed);
    QVERIFY(summary.engineRestarts >= 1);
    // Twenty sentences and the empty rest after the last.
    QCOMPARE(summary.progress.chunksWritten, 21);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(stopped[0])));
    QVERIFY(SoundFile(f.path(QStringLiteral("book.ogg"))).seconds() > 30.0);
}

void TestExportEngineFaults::engineThatCannotSpeakStopsTheExport_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("message");
    QTest::newRow("no engine") << "/nonexistent/vocalibrum-speech" << QString()
                               << "Не найден речевой движок «/nonexistent/vocalibrum-speech».";
    // A name the engine takes but crashes on with every text.
    QTest::newRow("crashes on every chunk") << QString() << "!v/f3"
                                            << "Речевой движок прерывается на каждом фрагменте (5 подряд); "
                                               "сохранение остановлено.";
}

void TestExportEngineFaults::engineThatCannotSpeakStopsTheExport() {
    QFETCH(QString, host);
    QFETCH(QString, voice);
    QFETCH(QString, message);
    ExportFixture f;
    ExportJob job = f.job(fixtureBook(12), f.path(QStringLiteral("book.wav")));
    job.engineHostPath = host;
    if (!voice.isEmpty())
        job.voice.voice = voice;
    const ExportSummary summary = ExportFixture::run(job);
    QCOMPARE(summary.status, ExportSummary::Status::Failed);
    QCOMPARE(summary.error, message);
    QCOMPARE(f.entries(), QStringList{});
}

QTEST_MAIN(TestExportEngineFaults)
#include "tst_export_engine_faults.moc"
