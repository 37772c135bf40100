// The text an export speaks from is the text the view would hold: the same characters at the same
// offsets, so that its chunks are the chunks reading selects; a file is decoded as the open command
// decodes it.
#include "document/cp1251.h"
#include "document/text_view.h"
#include "export/book_text.h"
#include "reading/chunk_selection.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The first test takes the view itself as the reference, so its rows hold only input. The second
// compares with text written out in the rows, since no view takes part in it.
class TestBookText : public QObject {
    Q_OBJECT
private slots:
    void holdsWhatTheViewHolds_data();
    void holdsWhatTheViewHolds();
    void readsFilesAsTheOpenCommand_data();
    void readsFilesAsTheOpenCommand();
};

void TestBookText::holdsWhatTheViewHolds_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QStringLiteral("Раз. Два\r\nтри.\r\n");
    // In "\n\r" the LF comes first, so the two are separate breaks and not a CR LF pair.
    QTest::newRow("lone LF and CR") << QStringLiteral("раз\nдва\rтри\n\rчетыре");
    QTest::newRow("CR before CR LF") << QStringLiteral("раз\r\r\nдва.");
    QTest::newRow("paragraph separator")
        << QStringLiteral("раз") + QChar::ParagraphSeparator + QStringLiteral("два");
    // The plain text of a QTextDocument gives these two as a newline and an ordinary space, so the
    // characters change while the offsets stay.
    QTest::newRow("line separator and no-break space") << QStringLiteral("раз") + QChar::LineSeparator +
                                                              QStringLiteral("два") + QChar::Nbsp +
                                                              QStringLiteral("три.");
    QTest::newRow("breaks only") << QStringLiteral("\r\n\n\r\r\n");
    QTest::newRow("empty") << QString();
}

void TestBookText::holdsWhatTheViewHolds() {
    QFETCH(QString, text);
    TextView view;
    view.setText(text);
    const BookText book(text);
    QCOMPARE(book.text(), view.Text());
    QCOMPARE(book.textLength(), view.textLength());
    // Runs one past the end on purpose: for a text of 8 characters the last round searches from 9
    // and asks for the stretch from 9 to 12, so answers outside the text are compared too.
    for (int from = 0; from <= view.textLength() + 1; ++from) {
        QCOMPARE(book.indexOf(u'\n', from), view.indexOf(u'\n', from));
        QCOMPARE(book.indexOf(u'.', from), view.indexOf(u'.', from));
        QCOMPARE(book.textBetween(from, from + 3), view.textBetween(from, from + 3));
    }
    for (ReadingMode mode : {ReadingMode::Sentences, ReadingMode::Lines}) {
        // Includes the position after the last character, where a cursor can stand; for an empty
        // text it is the only one tried.
        for (int s = 0; s <= view.textLength(); ++s) {
            const SelectedChunk fromBook = selectChunkAt(book, s, mode);
            const SelectedChunk fromView = selectChunkAt(view, s, mode);
            QCOMPARE(fromBook.n, fromView.n);
            QCOMPARE(fromBook.text, fromView.text);
        }
    }
}

void TestBookText::readsFilesAsTheOpenCommand_data() {
    const QString text = QStringLiteral("Он сказал: «Добрый вечер».\nИ ушёл.");
    // The source has a bare LF where this has CR LF, so the row checks the line ends as well as
    // the decoding.
    const QString expected = QStringLiteral("Он сказал: «Добрый вечер».\r\nИ ушёл.");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8") << "book.txt" << text.toUtf8() << expected;
    // Has the same file name as the UTF-8 row, so only the bytes can tell the two encodings apart.
    QTest::newRow("Windows-1251") << "book.txt" << cp1251Encode(text) << expected;
    // CP866: "Он сказал" as the DOS code page writes it; the open command converts it.
    QTest::newRow("CP866") << "book.txt" << QByteArray("\x8e\xad \xe1\xaa\xa0\xa7\xa0\xab.\r\n")
                           << QStringLiteral("Он сказал.\r\n");
    // A book gives its text, not its markup.
    QTest::newRow("FB2") << "book.fb2"
                         << QStringLiteral(
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook "
                                "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body><section>"
                                "<p>Он сказал.</p><p>И ушёл.</p></section></body></FictionBook>")
                                .toUtf8()
                         << QStringLiteral("Он сказал.\r\nИ ушёл.");
}

void TestBookText::readsFilesAsTheOpenCommand() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes to disk before readFile opens the same path.
    file.close();
    // Trimming both sides leaves line breaks at the very end out of the comparison; those between
    // paragraphs still have to match.
    QCOMPARE(BookText::readFile(path).text().trimmed(), expected.trimmed());
}

// Creates a QApplication, which the first test needs because the view is a widget.
QTEST_MAIN(TestBookText)
#include "tst_book_text.moc"
