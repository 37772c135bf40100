// What an HTML page shows as the view's text, read as XHTML or the tolerant way, and the charset a
// page declares.

#include "books/book.h"
#include "books/html_entities.h"
#include "books/html_text.h"
#include "document/cp1251.h"

#include <QTest>

// Each check runs once for every row of its data function, which Qt Test finds by the check's name
// plus "_data", so the two must be renamed together. Page rows and charset rows both end in
// htmlPageText with default limits: the first start as a string and are encoded as UTF-8, the
// second are raw bytes whose encoding has to be worked out. Entity rows skip page reading and call
// decodeEntities directly. Column names and types set by the data functions must match what QFETCH
// asks for.
class HtmlTextTest : public QObject {
    Q_OBJECT

private slots:
    void pageText_data();
    void pageText();
    void entities_data();
    void entities();
    void declaredCharset_data();
    void declaredCharset();
};

void HtmlTextTest::pageText_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");

    // The inner paragraph splits its div into three lines, and the list items have no end tags, so
    // a new item has to end the one before.
    QTest::newRow("blocks on lines of their own")
        << "<h1>Глава</h1><p>Один</p><div>Два<p>Три</p>Четыре</div><ul><li>пять<li>шесть</ul>"
        << "Глава\nОдин\nДва\nТри\nЧетыре\nпять\nшесть";
    QTest::newRow("inline elements stay in the line") << "<p>Мама <b>мыла</b> <i>раму</i><span>.</span></p>"
                                                      << "Мама мыла раму.";
    QTest::newRow("white space collapses") << "<p>\n   много    пробелов\n\tи строк   </p>"
                                           << "много пробелов и строк";
    QTest::newRow("line breaks") << "<p>строка<br>строка<br/>строка</p>"
                                 << "строка\nстрока\nстрока";
    // Line breaks inside pre survive, but the outer spaces and the empty line between the two
    // words do not.
    QTest::newRow("preformatted text keeps its lines") << "<pre>  первая\n\nвторая  </pre><p>после</p>"
                                                       << "первая\nвторая\nпосле";
    // The "<" and the quoted paragraph inside the script must not be taken for tags, and meta and
    // link have no end tag to wait for.
    QTest::newRow("script, style and head left out")
        << "<html><head><title>Окно</title><meta charset=utf-8><link rel=x></head><body>"
           "<script>if (a < b) "
           "document.write('<p>нет</p>');</script><style>p{}</style><p>да</p></body></html>"
        << "да";
    QTest::newRow("script end tag in any case")
        << "<p>до</p><SCRIPT type='text/javascript'>x = '</p>';</ScRiPt><p>после</p>"
        << "до\nпосле";
    QTest::newRow("navigation and hidden elements left out")
        << "<nav><ul><li>Оглавление<li>Глава</ul></nav><p hidden>скрыто</p><p>Текст</p>"
        << "Текст";
    // The whole reference goes, superscript included, and the space after it stays, so one space
    // is left before the next word. Notes are marked here by epub:type as well as by role.
    QTest::newRow("notes and note references left out")
        << "<p>Текст<sup><a epub:type=\"noteref\" href=\"#n1\">1</a></sup> дальше.</p>"
           "<aside epub:type=\"footnote\" id=\"n1\"><p>Сноска</p></aside>"
           "<section role=\"doc-endnotes\"><p>Примечания</p></section><p>Конец.</p>"
        << "Текст дальше.\nКонец.";
    // Same element names as in the row above, so the attribute's value has to decide, not the tag.
    QTest::newRow("an element that is not a note keeps its text")
        << "<aside><p>Врезка</p></aside><section epub:type=\"chapter\"><p>Глава</p></section>"
        << "Врезка\nГлава";
    QTest::newRow("comments, doctype and CDATA")
        << "<!DOCTYPE html><!-- <p>нет</p> --><p><![CDATA[a < b]]></p>"
        << "a < b";
    QTest::newRow("stray markup characters") << "<p>5 < 6 & 7 > 3, a&b; &unknown;</p>"
                                             << "5 < 6 & 7 > 3, a&b; &unknown;";
    // The ">" inside the quoted title must not end the tag, or the rest of the attributes would
    // show up as text.
    QTest::newRow("unquoted and odd attributes") << "<p class=a title=\"x > y\" data-x='1' checked>Текст</p>"
                                                 << "Текст";
    QTest::newRow("page cut in a tag") << "<p>Начало</p><p class=\"x"
                                       << "Начало";
    QTest::newRow("table cells") << "<table><tr><th>Имя</th><td>Значение</td></tr></table>"
                                 << "Имя\nЗначение";
    QTest::newRow("ruby annotations left out") << "<p><ruby>漢<rt>kan</rt></ruby>字</p>"
                                               << "漢字";
    QTest::newRow("soft hyphens and zero-width spaces vanish") << "<p>пере&shy;нос и\u200Bслитно</p>"
                                                               << "перенос ислитно";
    QTest::newRow("XHTML read as XML")
        << "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Один</p><p "
           "class=\"x\">Два<br/>Три</p></body></html>"
        << "Один\nДва\nТри";
    // XML does not predefine nbsp and the paragraphs stay open, so strict reading fails. "Раз"
    // must still come out once, not again from the failed attempt.
    QTest::newRow("XHTML that is not well-formed falls back")
        << "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Раз&nbsp;два<p>Три"
        << "Раз два\nТри";
}

// Pages are passed as UTF-8, so a row here that declares a charset has to declare utf-8; other
// encodings belong in declaredCharset_data.
void HtmlTextTest::pageText() {
    QFETCH(QString, page);
    QFETCH(QString, text);
    QCOMPARE(htmlPageText(page.toUtf8(), BookLimits()), text);
}

void HtmlTextTest::entities_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("named") << "&laquo;&nbsp;&mdash;&hellip;&raquo;"
                           << "«\u00A0—…»";
    QTest::newRow("Latin-1 and Greek") << "&eacute;&Ouml;&alpha;&Omega;"
                                       << "éÖαΩ";
    QTest::newRow("decimal and hex") << "&#1025;&#x451;&#X401;"
                                     << "ЁёЁ";
    // 128512 is 0x1F600, above 0xFFFF, so one reference becomes two UTF-16 units in the QString.
    QTest::newRow("beyond the basic plane") << "&#128512;"
                                            << "\U0001F600";
    // As Unicode these numbers are control characters; they are read as windows-1252 bytes
    // instead: 150 is 0x96, the en dash, and 133 is 0x85, the ellipsis.
    QTest::newRow("old pages' 128 to 159") << "&#150;&#133;"
                                           << "–…";
    // Zero, a surrogate, 0x110000 (one past the last code point) and 129, which windows-1252
    // leaves unassigned: each gives one replacement character.
    QTest::newRow("numbers that name nothing") << "&#0;&#xD800;&#1114112;&#129;"
                                               << "\uFFFD\uFFFD\uFFFD\uFFFD";
    QTest::newRow("without a semicolon where old pages do") << "&amp &lt &copy"
                                                            << "& < ©";
    QTest::newRow("other names need it") << "&laquo x &mdash"
                                         << "&laquo x &mdash";
    // What cannot be decoded stays exactly as written, ampersand included.
    QTest::newRow("unknown and incomplete") << "&nosuch; &#; &#x; & ;"
                                            << "&nosuch; &#; &#x; & ;";
    // The digits end at "x", which stays as text; it marks a hex number only right after "#".
    QTest::newRow("numeric without a semicolon") << "&#1025x"
                                                 << "Ёx";
}

void HtmlTextTest::entities() {
    QFETCH(QString, written);
    QFETCH(QString, decoded);
    QCOMPARE(decodeEntities(written), decoded);
}

void HtmlTextTest::declaredCharset_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // In windows-1251 this text is not valid UTF-8: it starts with 0xD1 0xFA, and 0xFA cannot
    // continue a sequence. The rows without a usable declaration depend on that.
    const QString russian = QStringLiteral("Съешь же ещё этих мягких булок");
    const QByteArray cp1251 = cp1251Encode(russian);
    QTest::newRow("meta charset") << "<html><head><meta charset=\"windows-1251\"></head><body>" + cp1251 +
                                         "</body></html>"
                                  << russian;
    QTest::newRow("meta http-equiv") << "<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                        "charset=cp1251\"></head><body>" +
                                            cp1251 + "</body></html>"
                                     << russian;
    QTest::newRow("XML prolog") << "<?xml version='1.0' encoding='windows-1251'?><html><body>" + cp1251 +
                                       "</body></html>"
                                << russian;
    // The body really is UTF-8, so following the meta tag would garble it.
    QTest::newRow("a byte order mark wins")
        << "\xEF\xBB\xBF<html><head><meta charset=\"windows-1251\"></head><body>" + russian.toUtf8() +
               "</body></html>"
        << russian;
    // The same bytes read as windows-1251 would give "уЯЕЫШ", so the row cannot pass through that
    // fallback.
    QTest::newRow("KOI8-R through Qt's converters")
        << QByteArray("<html><head><meta charset=koi8-r></head><body>\xF3\xDF\xC5\xDB\xD8</body></html>")
        << QStringLiteral("Съешь");
    QTest::newRow("nothing declared, valid UTF-8")
        << "<html><body>" + russian.toUtf8() + "</body></html>" << russian;
    // With no declaration and bytes that fail as UTF-8, the page is expected to be read as
    // windows-1251; the next row wants the same when the declared name is unknown.
    QTest::newRow("nothing declared, not UTF-8") << "<html><body>" + cp1251 + "</body></html>" << russian;
    QTest::newRow("a name nobody knows")
        << "<html><head><meta charset=\"x-no-such\"></head><body>" + cp1251 + "</body></html>" << russian;
}

void HtmlTextTest::declaredCharset() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(htmlPageText(bytes, BookLimits()), text);
}

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(HtmlTextTest)
#include "tst_html_text.moc"
