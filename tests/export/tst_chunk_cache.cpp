// The cache's list of the chunks in a kept output, as an export that was cancelled or killed left it: a
// chunk counts only where the file holds all of its samples, and is read from its stretch of the file.
#include "export/chunk_cache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestChunkCache : public QObject {
    Q_OBJECT
private slots:
    void keptOutputListed_data();
    void keptOutputListed();
};

namespace {

QByteArray key(char digit) {
    return QByteArray(40, digit);
}

} // namespace

void TestChunkCache::keptOutputListed_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("contained");
    QTest::addColumn<qint64>("offset");
    // The kept output below is 1000 bytes long.
    QTest::newRow("inside") << key('1') + " 44 900\n" << true << qint64(44);
    QTest::newRow("up to the end") << key('2') + " 100 900\n" << true << qint64(100);
    QTest::newRow("empty chunk") << key('3') + " 1000 0\n" << true << qint64(1000);
    // A killed export listed it before its last samples reached the file.
    QTest::newRow("beyond the end") << key('4') + " 200 900\n" << false << qint64(0);
    QTest::newRow("offset past the end") << key('5') + " 2000 10\n" << false << qint64(0);
    QTest::newRow("sum overflows") << key('6') + " 9223372036854775807 10\n" << false << qint64(0);
    QTest::newRow("negative size") << key('7') + " 10 -5\n" << false << qint64(0);
    QTest::newRow("short key") << QByteArray("abc 10 20\n") << false << qint64(0);
    QTest::newRow("cut line") << key('8') + " 10" << false << qint64(0);
    QTest::newRow("not a number") << key('9') + " ten 20\n" << false << qint64(0);
}

void TestChunkCache::keptOutputListed() {
    QFETCH(QByteArray, line);
    QFETCH(bool, contained);
    QFETCH(qint64, offset);
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("book.wav"));
    QString folder;
    {
        ChunkCache first(root.path(), target);
        QVERIFY(first.open());
        folder = first.folder();
        const QString kept = first.keptOutputName();
        QFile output(kept);
        QVERIFY(output.open(QIODevice::WriteOnly));
        output.write(QByteArray(1000, 'x'));
        output.close();
        QVERIFY(first.beginKeptOutput(kept));
        // Written through the cache, then the line under test as a file left it.
        first.noteKept(key('a'), 0, 1000);
        QFile list(kept + QStringLiteral(".chunks"));
        QVERIFY(list.open(QIODevice::Append));
        list.write(line);
    }
    ChunkCache again(root.path(), target);
    QVERIFY(again.open());
    QCOMPARE(again.folder(), folder);
    QVERIFY(again.contains(key('a')));
    QVERIFY(again.fromEarlierExport(key('a')));
    const QByteArray listed = line.left(40);
    QCOMPARE(again.contains(listed), contained);
    if (contained) {
        const ChunkCache::Location where = again.locate(listed);
        QVERIFY(where.path.startsWith(folder));
        QCOMPARE(where.offset, offset);
        QCOMPARE(where.offset + where.size <= 1000, true);
    }
    again.removeAll();
    QVERIFY(!QFile::exists(folder));
}

QTEST_MAIN(TestChunkCache)
#include "tst_chunk_cache.moc"
