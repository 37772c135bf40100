// Each book format read from a real file made here, checked by the plain text it gives the view and
// the tag the status bar shows.

#include "books/book.h"
#include "books/book_loading.h"
#include "document/cp1251.h"
#include "support/book_fixtures.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// Gives the bytes without a byte order mark, since QStringEncoder writes one only when asked.
// KOI8-R is not among Qt's built-in encodings and comes from ICU.
QByteArray encoded(const char* encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// An FB2 document with every part that must and must not reach the view.
QString fb2Document(const QString& encoding) {
    // The argument goes only into the XML declaration; the caller must turn the string into bytes
    // of that same encoding. The text keeps to characters that Windows-1251 and KOI8-R both hold,
    // so guillemets or a long dash added here would break the rows that share one expected text.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"%1\"?>\n"
               "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
               "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
               "<description><title-info><book-title>Описание не читается</book-title></title-info>"
               "</description>\n"
               "<body><title><p>Повесть</p></title>\n"
               "<section><title><p>Глава первая</p></title>\n"
               "<epigraph><p>Эпиграф.</p><text-author>Автор эпиграфа</text-author></epigraph>\n"
               "<p>Первый абзац<a l:href=\"#n1\" type=\"note\">[1]</a> с  <emphasis>примечанием</emphasis>."
               "</p>\n<empty-line/>\n"
               "<poem><stanza><v>Строка стиха,</v>\n<v>ещё строка.</v></stanza></poem>\n"
               "<image l:href=\"#pic\"/>\n"
               "<p>Ёлка &amp; \"кавычки\".</p></section></body>\n"
               "<body name=\"notes\"><section id=\"n1\"><p>Текст примечания.</p></section></body>\n"
               "<binary id=\"pic\" content-type=\"image/png\">iVBORw0KGgo=</binary>\n"
               "</FictionBook>\n")
        .arg(encoding);
}

// Each title, paragraph, epigraph line and verse is a line of its own, with no line end after the
// last. The description, the note's mark and body, the image and the binary leave nothing behind,
// the empty-line element adds no blank line, and the two spaces before the emphasis become one.
const QString fb2Text = QStringLiteral("Повесть\nГлава первая\nЭпиграф.\nАвтор эпиграфа\n"
                                       "Первый абзац с примечанием.\nСтрока стиха,\nещё строка.\n"
                                       "Ёлка & \"кавычки\".");

QByteArray fb2Bytes(const char* encoding) {
    const QString document = fb2Document(QLatin1String(encoding));
    // Windows-1251 goes through the program's own encoder, the other encodings through Qt's.
    if (qstrcmp(encoding, "windows-1251") == 0)
        return cp1251Encode(document);
    return encoded(encoding, document);
}

// The body alone; makeDocx puts it into a document. The contents field begins in one paragraph and
// ends in the next, so a reader has to carry its state across paragraphs to leave out both.
// Deleted and hidden runs and the footnote's mark sit inside one sentence, which must close up to
// "Мама мыла раму." with no gap or doubled space.
QByteArray docxBody() {
    // The framed text stands twice, once as the choice and once as its fallback, and must come out
    // once. A tab turns into a space, a break into a new line, and each table cell gives a line.
    return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Заголовок</w:t></w:r></w:p>"
           // A table of contents as a field: its code and its result are left out.
           "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Заголовок 1</w:t></w:r></w:p>"
           "<w:p><w:r><w:t>Ещё строка оглавления 2</w:t></w:r><w:r><w:fldChar "
           "w:fldCharType=\"end\"/></w:r></w:p>"
           // A table of contents as a content control.
           "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/></w:docPartObj>"
           "</w:sdtPr><w:sdtContent><w:p><w:r><w:t>Оглавление</w:t></w:r></w:p></w:sdtContent></w:sdt>"
           "<w:p><w:r><w:t xml:space=\"preserve\">Мама </w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
           "<w:t>мыла</w:t></w:r><w:del w:id=\"1\"><w:r><w:delText>удалённое</w:delText></w:r></w:del>"
           "<w:r><w:rPr><w:vanish/></w:rPr><w:t>скрытое</w:t></w:r>"
           "<w:r><w:t xml:space=\"preserve\"> раму</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r>"
           "<w:r><w:t>.</w:t></w:r></w:p>"
           "<w:p><w:r><w:t>До</w:t><w:tab/><w:t>после</w:t><w:br/><w:t>новая строка</w:t></w:r></w:p>"
           // A field that is not a table of contents keeps its result.
           "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
           "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:txbxContent><w:p><w:r>"
           "<w:t>В рамке</w:t></w:r></w:p></w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict>"
           "<w:txbxContent><w:p><w:r><w:t>В рамке</w:t></w:r></w:p></w:txbxContent></w:pict></mc:Fallback>"
           "</mc:AlternateContent></w:r></w:p>"
           "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Ячейка 1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
           "<w:t>Ячейка 2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
}

// Covers what an ODT holds besides its running text: contents, footnote, annotation and deleted
// text are all to be dropped. The text:s element followed by a plain space gives one space in
// "Первый абзац", and the line ends and runs of spaces in the last paragraph collapse as well.
QByteArray odtText() {
    return "<text:table-of-content><text:index-body><text:p>Оглавление 1</text:p></text:index-body>"
           "</text:table-of-content>"
           "<text:h text:outline-level=\"1\">Глава</text:h>"
           "<text:p>Первый<text:s/> <text:span>абзац</text:span>"
           "<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
           "<text:note-body><text:p>Сноска.</text:p></text:note-body></text:note>.</text:p>"
           "<text:p>До<text:tab/>после<text:line-break/>новая строка</text:p>"
           "<text:p><office:annotation><text:p>Замечание</text:p></office:annotation>Без замечаний.</text:p>"
           "<text:tracked-changes><text:changed-region><text:deletion><text:p>Удалено</text:p>"
           "</text:deletion></text:changed-region></text:tracked-changes>"
           "<text:p>\n   Пробелы   схлопываются\n</text:p>";
}

QByteArray rtfDocument() {
    // The font, colour and style tables, the info title, the picture's hex digits and the hidden
    // group give no text. \line breaks the line as \par does, and the last paragraph counts
    // although no \par closes it.
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
           "{\\f1\\fswiss\\fcharset0 Arial;}}\n"
           "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s1 Heading 1;}}"
           "{\\*\\generator Riched20 10.0;}{\\info{\\title Не текст}}\n"
           "\\pard\\f0\\fs24 \\'cc\\'e0\\'ec\\'e0 \\'ec\\'fb\\'eb\\'e0 \\'f0\\'e0\\'ec\\'f3.\\par\n"
           "{\\pict\\pngblip 89504e470d0a}\\f1 Caf\\'e9 \\u1025\\'3f\\f0\\'eb\\'ea\\'e0\\tab x\\emdash "
           "y\\par\n"
           "{\\v hidden}\\f0 \\'d2\\'e5\\'ea\\'f1\\'f2\\line \\'ef\\'ee\\'f1\\'eb\\'e5}";
}

} // namespace

// Runs one test slot over a table: a new format or variant needs only a new row in the _data slot.
class BookFormatsTest : public QObject {
    Q_OBJECT

private slots:
    void readsEachFormat_data();
    void readsEachFormat();
};

// The column names and types must match the QFETCH calls of the test. A bare literal streamed into
// a row becomes a QString, which suits the name column, whereas the bytes need a real QByteArray.
void BookFormatsTest::readsEachFormat_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");

    const QString fb2 = QStringLiteral("FB2");
    // One document in several encodings with one expected text, so a wrongly decoded letter in any
    // of them fails its row.
    QTest::newRow("FB2 in UTF-8") << "book.fb2" << fb2Bytes("utf-8") << fb2Text << fb2;
    QTest::newRow("FB2 in Windows-1251") << "book.fb2" << fb2Bytes("windows-1251") << fb2Text << fb2;
    QTest::newRow("FB2 in KOI8-R") << "book.fb2" << fb2Bytes("koi8-r") << fb2Text << fb2;
    // The declaration says only "utf-16", which leaves the byte order open; the two bytes FF FE in
    // front settle it as little-endian. They are added by hand because the encoder writes none.
    QTest::newRow("FB2 in UTF-16 with a byte order mark")
        << "book.fb2" << QByteArray("\xFF\xFE") + encoded("utf-16le", fb2Document("utf-16")) << fb2Text
        << fb2;
    // The name has no extension, so the format can come only from the bytes.
    QTest::newRow("FB2 told by content") << "kniga" << fb2Bytes("windows-1251") << fb2Text << fb2;
    // The entry inside the archive has its extension in capitals and must be found all the same.
    QTest::newRow("FB2 zipped") << "book.fb2.zip"
                                << makeZip({{QStringLiteral("Book.FB2"), fb2Bytes("windows-1251")}})
                                << fb2Text << fb2;
    // A bare ampersand and elements that are never closed do not lose the book: the ampersand
    // stays as a character and the text is kept up to where the file stops.
    QTest::newRow("FB2 that is not well-formed")
        << "book.fb2"
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook><body><section>"
                      "<p>Том & Джерри</p><p>Без конца")
        << QStringLiteral("Том & Джерри\nБез конца") << fb2;

    const QString epub = QStringLiteral("EPUB");
    // Only two of the four pages reach the text: the one marked nav and the one given false as its
    // last field are left out. Within a chapter the note's mark, the footnote and the script are
    // dropped. The name with %20 in it must still lead to its chapter.
    QTest::newRow("EPUB 3")
        << "book.epub"
        << makeEpub({
               {QStringLiteral("nav.xhtml"),
                xhtmlPage("<nav epub:type=\"toc\"><ol><li>Глава 1</li></ol></nav>"), QStringLiteral("nav")},
               {QStringLiteral("glava%201.xhtml"),
                xhtmlPage("<h1>Глава 1</h1><p>Текст<a epub:type=\"noteref\" "
                          "href=\"#n1\">1</a> главы.</p><aside epub:type=\"footnote\" "
                          "id=\"n1\"><p>Сноска.</p></aside>"
                          "<script>alert('нет')</script>")},
               {QStringLiteral("notes.xhtml"), xhtmlPage("<p>Примечания.</p>"), {}, false},
               {QStringLiteral("chapter2.xhtml"), xhtmlPage("<p>Вторая  глава.</p>")},
           })
        << QStringLiteral("Глава 1\nТекст главы.\nВторая глава.") << epub;
    // XML itself defines just five entities, so nbsp and mdash have to be known without the DTD's
    // declarations in the file. The contents page is recognised through the guide here, as no page
    // is marked nav.
    QTest::newRow("EPUB 2 with a guide and an external DTD")
        << "book.epub"
        << makeEpub(
               {
                   {QStringLiteral("toc.html"), xhtmlPage("<p>Содержание</p>")},
                   {QStringLiteral("text.html"),
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML "
                    "1.1//EN\" "
                    "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html "
                    "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Слово&nbsp;и&nbsp;дело&mdash;всё.</p>"
                    "</body></html>"},
               },
               "<guide><reference type=\"toc\" title=\"Содержание\" href=\"toc.html\"/></guide>", QString())
        << QStringLiteral("Слово и дело—всё.") << epub;
    // Fonts obfuscated as EPUB allows: no text of the book is ciphered.
    QTest::newRow("EPUB with obfuscated fonts")
        << "book.epub"
        << makeEpub(
               {{QStringLiteral("c.xhtml"), xhtmlPage("<p>Текст.</p>")}}, {}, QStringLiteral("OEBPS"),
               {{QStringLiteral("META-INF/encryption.xml"),
                 "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                 "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
                 "Algorithm=\"http://www.idpf.org/2008/embedding\"/><enc:CipherData><enc:CipherReference "
                 "URI=\"OEBPS/font.otf\"/></enc:CipherData></enc:EncryptedData></encryption>"},
                {QStringLiteral("OEBPS/font.otf"), "OTTO"}})
        << QStringLiteral("Текст.") << epub;
    // An unclosed br and p would stop an XML parser, so the chapter has to be read as HTML, where
    // each of them begins a new line.
    QTest::newRow("EPUB chapter that is not XML")
        << "book.epub"
        << makeEpub({{QStringLiteral("c.xhtml"),
                      "<!DOCTYPE html><html><body><p>Раз<br>два&nbsp;три<p>Четыре</body></html>"}})
        << QStringLiteral("Раз\nдва три\nЧетыре") << epub;

    const QString html = QStringLiteral("HTML");
    // The decimal 1025 and the hexadecimal 401 are the same letter, Ё, and &copy counts even
    // without its semicolon. The p tag inside the script's string must not be taken for markup.
    // Lines within pre stay apart but lose their indent, and list items and table cells each get a
    // line.
    QTest::newRow("HTML in Windows-1251 by its meta")
        << "page.htm"
        << cp1251Encode(QStringLiteral(
               "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
               "<title>Окно</title><style>p{color:red}</style><script>var a = '<p>нет</p>';</script></head>"
               "<body><!-- комментарий --><h2>Заголовок</h2><p>&laquo;Цитата&raquo; &mdash; "
               "&#1025;&#x401;&copy</p><ul><li>один</li><li>два</li></ul><table><tr><td>А</td><td>Б</td></tr>"
               "</table><pre>  строка 1\n  строка 2</pre></body></html>"))
        << QStringLiteral("Заголовок\n«Цитата» — ЁЁ©\nодин\nдва\nА\nБ\nстрока 1\nстрока 2") << html;
    QTest::newRow("HTML told by content")
        << "index" << QByteArray("<!DOCTYPE html>\n<html><body><p>Привет, мир.</p></body></html>")
        << QStringLiteral("Привет, мир.") << html;
    // Loose text after a paragraph, inside the same div, begins a line of its own, while inline
    // markup such as b does not break one.
    QTest::newRow("XHTML file") << "page.xhtml" << xhtmlPage("<div><p>Первый</p>текст <b>жирный</b></div>")
                                << QStringLiteral("Первый\nтекст жирный") << html;

    QTest::newRow("DOCX") << "doc.docx" << makeDocx(docxBody())
                          << QStringLiteral("Заголовок\nМама мыла раму.\nДо после\nновая строка\n7\nВ рамке\n"
                                            "Ячейка 1\nЯчейка 2")
                          << QStringLiteral("DOCX");
    QTest::newRow("ODT") << "doc.odt" << makeOdt(odtText())
                         << QStringLiteral("Глава\nПервый абзац.\nДо после\nновая строка\nБез замечаний.\n"
                                           "Пробелы схлопываются")
                         << QStringLiteral("ODT");
    QTest::newRow("RTF") << "doc.rtf" << rtfDocument()
                         << QStringLiteral("Мама мыла раму.\nCafé Ёлка x—y\nТекст\nпосле")
                         << QStringLiteral("RTF");
    // The printed lines have to be put back into paragraphs. Lines are joined with a space and a
    // line led by a tab opens a new paragraph. The hyphen of "пере-" goes when the word ends on
    // the next page as "ход", while that of "где-то", inside a line, stays. The page numbers 1 and
    // 2 at the foot are dropped, or they would split that word.
    QTest::newRow("PDF")
        << "book.pdf"
        << makePdf({{QStringLiteral("\tСтарый мельник сидел у окна и слушал"),
                     QStringLiteral("воду, которая шумела под колесом всю"), QStringLiteral("ночь."),
                     QStringLiteral("\tДети бежали домой по мокрой траве, а"),
                     QStringLiteral("где-то далеко лаяла собака, и пере-"), QStringLiteral(""),
                     QStringLiteral(""), QStringLiteral("1")},
                    {QStringLiteral("ход казался долгим."), QStringLiteral("\tКонец."), QStringLiteral(""),
                     QStringLiteral("2")}})
        << QStringLiteral("Старый мельник сидел у окна и слушал воду, которая шумела под колесом всю ночь.\n"
                          "Дети бежали домой по мокрой траве, а где-то далеко лаяла собака, и переход "
                          "казался долгим.\nКонец.")
        << QStringLiteral("PDF");
}

void BookFormatsTest::readsEachFormat() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, format);

    const auto book = readBookBytes(fileName, bytes);
    // An empty result means that the bytes were not taken for a book; it has to be ruled out
    // before the pointer-like access below.
    QVERIFY(book);
    QCOMPARE(book->text, text);
    QCOMPARE(book->format, format);
}

// The Q_OBJECT class is defined in this source, so moc's output has to be included after it for
// the program to link.
QTEST_MAIN(BookFormatsTest)
#include "tst_book_formats.moc"
