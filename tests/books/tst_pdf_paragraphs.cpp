// Lines of PDF pages, as their boxes lie, joined into the paragraphs the view shows.

#include "books/pdf_paragraphs.h"

#include <QTest>

namespace {

// At the base height each character counts as 6 units, so the column from 72 to 432 holds 60
// characters. The wrapping rows below are built on that number.
constexpr double charWidth = 6;
constexpr double lineHeight = 12;
constexpr double margin = 72;
constexpr double columnRight = 72 + 60 * charWidth;

// A line of the given text from left, on line number row of the page, at the given height.
PdfLine line(const QString& text, int row, double left = margin, double height = lineHeight) {
    // A taller line gets proportionally wider letters: "Глава" at height 18 has scale 1.5 and is
    // 45 wide instead of 30.
    const double scale = height / lineHeight;
    const double width = text.size() * charWidth * scale;
    const QString firstWord = text.section(u' ', 0, 0);
    // Rows lie 15 units apart whatever the line's own height, which leaves 3 units between
    // ordinary lines and 18 across a skipped row.
    return PdfLine{text, QRectF(left, 72 + row * lineHeight * 1.25, width, height),
                   firstWord.size() * charWidth * scale};
}

// A full line of a justified column, its text stretched to the right edge.
PdfLine full(const QString& text, int row, double left = margin) {
    // Only the box is stretched. The first word keeps its natural width, as if the spaces had
    // taken up the slack.
    PdfLine l = line(text, row, left);
    l.box.setRight(columnRight);
    return l;
}

} // namespace

// Makes the page list a metatype, so a data column can hold it and QFETCH can take it out again.
Q_DECLARE_METATYPE(std::vector<PdfPage>)

class PdfParagraphsTest : public QObject {
    Q_OBJECT

private slots:
    void paragraphs_data();
    void paragraphs();
};

void PdfParagraphsTest::paragraphs_data() {
    QTest::addColumn<std::vector<PdfPage>>("pages");
    QTest::addColumn<QString>("text");

    const double indent = margin + 3 * charWidth;
    QTest::newRow("justified paragraphs with indents")
        << std::vector<PdfPage>{{full("Первая строка абзаца", 0, indent), full("вторая строка", 1),
                                 line("конец.", 2), full("Новый абзац", 3, indent), line("и его конец.", 4)}}
        << "Первая строка абзаца вторая строка конец.\nНовый абзац и его конец.";
    // The first line is 55 characters, 330 wide, so the long word after it would overrun the
    // 360-unit column and the break is a mere wrap. The third line is 90 wide and had ample room
    // for "Другой", so its break ends the paragraph.
    QTest::newRow("ragged lines that broke because the next word did not fit")
        << std::vector<PdfPage>{{line(QString(52, u'а') + " бб", 0),
                                 line("Вввввввввв " + QString(45, u'г'), 1), line("Короткий конец.", 2),
                                 line("Другой абзац.", 3)}}
        << QString(52, u'а') + " бб Вввввввввв " + QString(45, u'г') + " Короткий конец.\nДругой абзац.";
    QTest::newRow("paragraphs parted by space, not indents")
        << std::vector<PdfPage>{{full("Первый абзац", 0), line("Конец.", 1), full("Второй", 3),
                                 line("Всё.", 4)}}
        << "Первый абзац Конец.\nВторой Всё.";
    // Space cannot part these two: the heading's box ends at 90, while the next line already
    // starts at 87.
    QTest::newRow("a heading in a larger type")
        << std::vector<PdfPage>{{line("Глава", 0, margin, 18), full("Текст главы", 1), line("идёт.", 2)}}
        << "Глава\nТекст главы идёт.";
    // A lower-case continuation drops the hyphen, a capital keeps it and joins without a space,
    // and a number after a number keeps it and gets a space.
    QTest::newRow("hyphenated words")
        << std::vector<PdfPage>{{full("Слово пере-", 0), full("носится, Северо-", 1),
                                 full("Запад и 1941-", 2), line("1945 годы.", 3)}}
        << "Слово переносится, Северо-Запад и 1941- 1945 годы.";
    QTest::newRow("a paragraph goes on over the page")
        << std::vector<PdfPage>{{full("Начало абзаца", 0, indent), full("на первой", 1)},
                                {line("странице и конец.", 0), line("Новый.", 1, indent)}}
        << "Начало абзаца на первой странице и конец.\nНовый.";
    QTest::newRow("a new paragraph at the top of the page")
        << std::vector<PdfPage>{{full("Абзац", 0, indent), line("кончился.", 1)},
                                {line("Следующий.", 0, indent)}}
        << "Абзац кончился.\nСледующий.";
    // The head on row 0 and the number on row 6 change with the page, yet must be recognised as
    // repeating. The same words on row 4, inside the page, are text and stay.
    std::vector<PdfPage> book;
    for (int page = 1; page <= 5; ++page)
        book.push_back({line(QStringLiteral("ИСТОРИЯ ГОРОДА  %1").arg(page), 0),
                        full(QStringLiteral("Текст страницы %1").arg(page), 2, indent),
                        line(QStringLiteral("тут."), 3), line(QStringLiteral("ИСТОРИЯ ГОРОДА"), 4),
                        line(QStringLiteral("— %1 —").arg(page), 6)});
    QTest::newRow("running heads and page numbers left out")
        << book
        << "Текст страницы 1 тут.\nИСТОРИЯ ГОРОДА\nТекст страницы 2 тут.\nИСТОРИЯ ГОРОДА\nТекст страницы 3 "
           "тут.\n"
           "ИСТОРИЯ ГОРОДА\nТекст страницы 4 тут.\nИСТОРИЯ ГОРОДА\nТекст страницы 5 тут.\nИСТОРИЯ ГОРОДА";
    // Two pages repeat a first line here too, but that is not enough to take it for a running
    // head.
    QTest::newRow("a short book keeps its first lines")
        << std::vector<PdfPage>{{line("Заголовок", 0), full("Текст", 2), line("первый.", 3)},
                                {line("Заголовок", 0), full("Текст", 2), line("второй.", 3)}}
        << "Заголовок\nТекст первый.\nЗаголовок\nТекст второй.";
    // Leaders may be dots, spaced dots or ellipsis characters before a final number. A number
    // without leaders stays, and so does one after just three dots.
    QTest::newRow("a table of contents")
        << std::vector<PdfPage>{{line("Содержание", 0), line("Глава 1. Туман ........ 5", 2),
                                 line("Глава 2 . . . . . . . 17", 3), line("Послесловие……… 120", 4),
                                 line("Цена 5 руб.", 6), line("Точки... 3", 8)}}
        << "Содержание\nЦена 5 руб.\nТочки... 3";
    // Empty pages add neither text nor a paragraph break, at the start or at the end.
    QTest::newRow("pages without text") << std::vector<PdfPage>{{}, {line("Один.", 0)}, {}} << "Один.";
}

void PdfParagraphsTest::paragraphs() {
    QFETCH(std::vector<PdfPage>, pages);
    QFETCH(QString, text);
    QCOMPARE(pdfParagraphs(pages), text);
}

QTEST_MAIN(PdfParagraphsTest)
#include "tst_pdf_paragraphs.moc"
