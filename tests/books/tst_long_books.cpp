// Long books are read in pieces side by side (FB2 cut between its sections and paragraphs, EPUB by
// chapters): the text must be the one a reading in one go gives, in order, and the guards must hold.

#include "books/book.h"
#include "books/book_encoding.h"
#include "books/book_loading.h"
#include "books/xml_pieces.h"
#include "core/runtime_error.h"
#include "document/cp1251.h"
#include "support/book_fixtures.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

// A book of about size bytes with sections in sections, and what its text must be. The markup holds
// what a light scan of tags could trip over: comments and CDATA with tags in them, a '>' in a quoted
// attribute value, note references, empty lines, a notes body at the end.
struct LongBook {
    QByteArray fb2;
    QString text;
};

LongBook longFb2(qsizetype size, const QByteArray& tail = {}) {
    LongBook book;
    QStringList lines;
    QByteArray body;
    int number = 0;
    while (body.size() < size) {
        ++number;
        const QString title = QStringLiteral("Глава %1").arg(number);
        body += "<section id=\"s" + QByteArray::number(number) + "\" data-x=\"a > b\"><title><p>" +
                cp1251Encode(title) + "</p></title>\n";
        lines << title;
        if (number % 7 == 0) {
            body += "<!-- <section><p>нет</p></section> --><epigraph><p><![CDATA[a <p> b]]></p></epigraph>\n";
            lines << QStringLiteral("a <p> b");
        }
        for (int part = 0; part < 3; ++part) {
            body += "<section><p>";
            for (int paragraph = 0; paragraph < 40; ++paragraph) {
                const QString text =
                    QStringLiteral("Абзац %1.%2.%3 о реке и мельнице").arg(number).arg(part).arg(paragraph);
                body += cp1251Encode(text) + "<a l:href=\"#n1\" type=\"note\">[1]</a>.</p>\n<p>";
                lines << text + QStringLiteral(".");
            }
            body += cp1251Encode(QStringLiteral("Конец части.")) + "</p><empty-line/></section>\n";
            lines << QStringLiteral("Конец части.");
        }
        body += "</section>\n";
    }
    book.fb2 =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FictionBook "
        "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">"
        "<description><title-info><book-title>Title</book-title></title-info></description>\n<body>" +
        body + "</body>\n<body name=\"notes\"><section id=\"n1\"><p>Note</p></section></body>" + tail +
        "</FictionBook>\n";
    book.text = lines.join(u'\n');
    return book;
}

bool wellFormed(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

class LongBooksTest : public QObject {
    Q_OBJECT

private slots:
    void fb2ReadInPiecesIsReadWhole();
    void fb2CutOnlyWhereTheStructureAllows();
    void fb2ThatCannotBeCut_data();
    void fb2ThatCannotBeCut();
    void guardsHoldForPieces_data();
    void guardsHoldForPieces();
    void damagedLongFb2IsReadTheTolerantWay();
    void epubChaptersKeepTheirOrder();
};

void LongBooksTest::fb2ReadInPiecesIsReadWhole() {
    const LongBook book = longFb2(3 * 1024 * 1024);
    const auto read = readBookBytes(QStringLiteral("long.fb2"), book.fb2);
    QVERIFY(read);
    QCOMPARE(read->text.size(), book.text.size());
    QCOMPARE(read->text, book.text);
}

void LongBooksTest::fb2CutOnlyWhereTheStructureAllows() {
    const LongBook book = longFb2(1024 * 1024);
    const QByteArray xml = xmlForReader(book.fb2);
    const auto pieces = cutXmlIntoPieces(xml, "body", {"section", "p"}, "section", 8);
    QVERIFY(pieces);
    QCOMPARE(int(pieces->size()), 8);
    for (const QByteArray& piece : *pieces) {
        QVERIFY(wellFormed(piece));
        QVERIFY(piece.contains("<body>"));
    }
    // Every piece after the first reopens the root and the body with their own tags.
    QVERIFY(pieces->at(1).startsWith("<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\""));
    // Nothing is lost or doubled between the cuts but the tags that close and reopen.
    qsizetype total = 0;
    for (const QByteArray& piece : *pieces)
        total += piece.count(QByteArray("Абзац"));
    QCOMPARE(total, xml.count(QByteArray("Абзац")));
}

void LongBooksTest::fb2ThatCannotBeCut_data() {
    QTest::addColumn<QByteArray>("xml");
    const QByteArray body = longFb2(64 * 1024).fb2;
    QTest::newRow("internal DTD subset") << QByteArray(body).replace(
        "<FictionBook ", "<!DOCTYPE FictionBook [<!ENTITY x \"y\">]><FictionBook ");
    QTest::newRow("UTF-16") << (QByteArray("\xFF\xFE") + QByteArray(8, '\0'));
    QTest::newRow("no body") << QByteArray(
        "<FictionBook><description><p>a</p><p>b</p></description></FictionBook>");
    QTest::newRow("paragraphs inside a cite only") << QByteArray("<FictionBook><body><cite>") +
                                                          QByteArray("<p>текст</p>").repeated(1000) +
                                                          "</cite></body></FictionBook>";
    QTest::newRow("a tag that never ends")
        << QByteArray("<FictionBook><body><section><p>a</p><p>b</p><p x=\"");
}

void LongBooksTest::fb2ThatCannotBeCut() {
    QFETCH(QByteArray, xml);
    QVERIFY(!cutXmlIntoPieces(xml, "body", {"section", "p"}, "section", 4));
}

void LongBooksTest::guardsHoldForPieces_data() {
    QTest::addColumn<QByteArray>("fb2");
    QTest::addColumn<QString>("reason");
    const LongBook book = longFb2(2 * 1024 * 1024);
    QTest::newRow("entities") << QByteArray(book.fb2).replace(
                                     "<FictionBook ",
                                     "<!DOCTYPE FictionBook [<!ENTITY x \"y\">]>\n<FictionBook ")
                              << QStringLiteral("XML-сущности");
    QByteArray deep = book.fb2;
    const qsizetype middle = deep.indexOf("<section", deep.size() / 2);
    deep.insert(middle, QByteArray("<section>").repeated(300) + QByteArray("</section>").repeated(300));
    QTest::newRow("depth") << deep << QStringLiteral("глубже 256");
}

void LongBooksTest::guardsHoldForPieces() {
    QFETCH(QByteArray, fb2);
    QFETCH(QString, reason);
    try {
        readBookBytes(QStringLiteral("long.fb2"), fb2);
        QFAIL("read");
    } catch (const RuntimeError& error) {
        QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
    }
}

// A piece that is not well-formed sends the whole book the tolerant way, which reads it to its end.
void LongBooksTest::damagedLongFb2IsReadTheTolerantWay() {
    const LongBook book = longFb2(2 * 1024 * 1024, "<p>Хвост & обрыв");
    const auto read = readBookBytes(QStringLiteral("long.fb2"), book.fb2);
    QVERIFY(read);
    QCOMPARE(read->text, book.text);
}

void LongBooksTest::epubChaptersKeepTheirOrder() {
    std::vector<EpubChapter> chapters;
    QStringList lines;
    for (int number = 1; number <= 60; ++number) {
        QByteArray body = "<h2>Глава " + QByteArray::number(number) + "</h2>";
        lines << QStringLiteral("Глава %1").arg(number);
        for (int paragraph = 0; paragraph < 20; ++paragraph) {
            body += "<p>Текст " + QByteArray::number(number) + "." + QByteArray::number(paragraph) + "</p>";
            lines << QStringLiteral("Текст %1.%2").arg(number).arg(paragraph);
        }
        chapters.push_back({QStringLiteral("c%1.xhtml").arg(number), xhtmlPage(body)});
    }
    const auto read = readBookBytes(QStringLiteral("long.epub"), makeEpub(chapters));
    QVERIFY(read);
    QCOMPARE(read->text, lines.join(u'\n'));
}

QTEST_MAIN(LongBooksTest)
#include "tst_long_books.moc"
