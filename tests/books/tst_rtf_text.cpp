// The text our RTF reader takes from a document: code pages, Unicode with its fallback, the
// destinations that are no text.

#include "books/book.h"
#include "books/rtf_reader.h"
#include "document/cp1251.h"

#include <QTest>

class RtfTextTest : public QObject {
    Q_OBJECT

private slots:
    void documentText_data();
    void documentText();
};

void RtfTextTest::documentText_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");

    // Both \par and \line give one line break, and the empty paragraphs at the end leave no
    // trailing breaks.
    QTest::newRow("paragraphs and lines")
        << QString("{\\rtf1 Один\\par Два\\line Три\\par\\par }") << QStringLiteral("Один\nДва\nТри");
    QTest::newRow("source line breaks are no text")
        << QString("{\\rtf1 Од\r\nин\\par\nДва}") << QStringLiteral("Один\nДва");
    QTest::newRow("bytes in the document's code page")
        << QString("{\\rtf1\\ansi\\ansicpg1251 \\'cc\\'e8\\'f0}") << QStringLiteral("Мир");
    QTest::newRow("Windows-1251 without \\ansicpg")
        << QString("{\\rtf1\\ansi \\'cc\\'e8\\'f0}") << QStringLiteral("Мир");
    // The document's code page is 1252, so only the charset 204 of \f1 can turn \'ec\'e8\'f0 into
    // Cyrillic letters.
    QTest::newRow("a font's charset over the document's")
        << QString("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial "
                   "CYR;}}\\f0 caf\\'e9 \\f1\\'ec\\'e8\\'f0}")
        << QStringLiteral("café мир");
    QTest::newRow("the OEM charset is CP866")
        << QString("{\\rtf1{\\fonttbl{\\f2\\fcharset255 Terminal;}}\\f2\\'8c\\'a8\\'e0}")
        << QStringLiteral("Мир");
    // The same byte is read twice: as é in \f0, then as й once \plain has gone back to \f1, named
    // by \deff1.
    QTest::newRow("\\plain returns to the default font")
        << QString("{\\rtf1\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}"
                   "\\f0\\'e9\\plain\\'e9}")
        << QStringLiteral("éй");
    // There is no \deff here, so after the group the byte is read in the document's 1251, not in
    // the charset of \f0.
    QTest::newRow("a group's font ends with it")
        << QString("{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}{\\f0\\'e9}\\'e9}")
        << QStringLiteral("éй");
    QTest::newRow("Unicode with its fallback skipped")
        << QString("{\\rtf1 \\u1052\\'3f\\u1080?\\u1088 ?}") << QStringLiteral("Мир");
    QTest::newRow("\\uc sets the fallback length")
        << QString("{\\rtf1\\uc2 \\u1052\\'3f\\'3f\\uc0 \\u1080\\u1088}") << QStringLiteral("Мир");
    // Negative values are 16-bit units less 65536: -3971 is F07D, while -10179 and -8704 are D83D
    // and DE00, which together make U+1F600.
    QTest::newRow("negative code units and a surrogate pair")
        << QString("{\\rtf1 \\u-3971?\\u-10179?\\u-8704?}") << QStringLiteral("\uF07D\U0001F600");
    // \_ becomes a plain hyphen, while the optional hyphen \- vanishes, so "d\-e" reads "de".
    QTest::newRow("escaped characters and symbols")
        << QString("{\\rtf1 \\{a\\}\\\\ "
                   "b\\~c\\_d\\-e\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}")
        << QStringLiteral("{a}\\ b c-de—–‘’“”•");
    // A tab becomes a space and each cell ends a line; \row straight after \cell adds no empty
    // line.
    QTest::newRow("tables and tabs") << QString(
                                            "{\\rtf1 \\trowd\\cellx1000 A\\tab B\\cell C\\cell\\row После}")
                                     << QStringLiteral("A B\nC\nПосле");
    QTest::newRow("tables that are no text")
        << QString("{\\rtf1{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0;}{\\stylesheet{\\s1 Normal;}}"
                   "{\\info{\\author Автор}{\\title Название}}Текст}")
        << QStringLiteral("Текст");
    // The skipping covers nested groups and goes on after them, so the "x" is lost as well.
    QTest::newRow("starred destinations")
        << QString("{\\rtf1{\\*\\generator Riched20;}{\\*\\unknownthing{nested} x}Текст}")
        << QStringLiteral("Текст");
    QTest::newRow("pictures, objects, headers and notes")
        << QString("{\\rtf1{\\pict\\pngblip 89504e47}{\\object{\\*\\objdata 0102}}{\\header Колонтитул}"
                   "Текст{\\footnote Сноска}.}")
        << QStringLiteral("Текст.");
    // The six raw bytes are {}}\{x, so the brace after them is the one that closes the picture.
    // Counting braces inside the data would end the group too early.
    QTest::newRow("binary data may hold braces")
        << QString("{\\rtf1{\\pict\\bin6 {}}\\{x}после}") << QStringLiteral("после");
    // After \v and \v0 the first space ends the control word and the second is text, which is why
    // one space remains before "да".
    QTest::newRow("hidden text") << QString("{\\rtf1 видно{\\v скрыто} видно\\v  нет\\v0  да}")
                                 << QStringLiteral("видно видно да");
    QTest::newRow("a field shows its result")
        << QString("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt ссылка}} дальше}")
        << QStringLiteral("ссылка дальше");
    // The instruction decides: a TOC field loses its result too, unlike the hyperlink above.
    QTest::newRow("a table of contents field is left out")
        << QString("{\\rtf1{\\field{\\*\\fldinst {TOC \\\\o \"1-3\"}}{\\fldrslt{Глава 1\\tab 5\\par}}}Текст}")
        << QStringLiteral("Текст");
    QTest::newRow("list numbering text left out")
        << QString("{\\rtf1{\\pntext\\f1\\'b7\\tab}Пункт\\par}") << QStringLiteral("Пункт");
    QTest::newRow("text after the document's end")
        << QString("{\\rtf1 Текст}мусор{") << QStringLiteral("Текст");
    // Groups still open at the end of the input do not cost the text already read.
    QTest::newRow("document cut short")
        << QString("{\\rtf1 Начало {\\b жирно") << QStringLiteral("Начало жирно");
    // A bad escape loses only its \' and the characters after it are kept as text.
    QTest::newRow("broken escapes") << QString("{\\rtf1 a\\'zz b\\'4") << QStringLiteral("azz b4");
    QTest::newRow("huge parameters") << QString("{\\rtf1\\uc99999999999 \\u99999999999 a\\bin99999999999 b}")
                                     << QStringLiteral("a");
}

void RtfTextTest::documentText() {
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    // Written as a Russian editor saves it: the letters as Windows-1251 bytes.
    QCOMPARE(RtfReader().read(cp1251Encode(rtf), BookLimits()), text);
}

QTEST_MAIN(RtfTextTest)
#include "tst_rtf_text.moc"
