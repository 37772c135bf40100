/*
 * Builds books in memory and hands them back as bytes; writeBookFile is the one step that puts
 * them on disk. The EPUB, DOCX and ODT makers put markup together as text and pass a list of
 * entries to makeZip, while the PDFs with pages to draw are painted through a QPdfWriter into a
 * buffer. Text given by the caller goes into the markup as it stands, so it must already be
 * well-formed and escaped. A zip or a book file that cannot be written ends the process through
 * qFatal.
 */
#include "support/book_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <quacrc32.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

// Entries are written in the order of the list, which makeEpub and makeOdt need for their mimetype
// to come first. Names are not compared, so the same name twice gives two entries.
QByteArray makeZip(const std::vector<ZipEntry>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        qFatal("cannot make a zip");
    for (const ZipEntry& entry : entries) {
        QuaZipFile file(&zip);
        QuaCrc32 crc;
        const QuaZipNewInfo info(entry.name);
        // A null password means no encryption. The checksum is worked out beforehand because zip
        // encryption puts part of it in front of the data. A stored entry gets method 0 and level
        // 0, the others deflate at level 9.
        const bool opened = file.open(
            QIODevice::WriteOnly, info, entry.password.isEmpty() ? nullptr : entry.password.constData(),
            crc.calculate(entry.bytes), entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : 9);
        if (!opened || file.write(entry.bytes) != entry.bytes.size())
            qFatal("cannot write %s", qPrintable(entry.name));
        // A zip takes one entry at a time, so this one must be closed before the next is opened.
        file.close();
    }
    // Closing writes the central directory; until then bytes holds no readable archive.
    zip.close();
    return bytes;
}

// The title and the style rule stand outside the body, so a reader that takes in more than the
// body shows it by their text.
QByteArray xhtmlPage(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
           "<head><title>Заголовок окна</title><style>p { margin: 0 }</style></head>\n<body>" +
           body + "</body></html>\n";
}

QByteArray makeEpub(const std::vector<EpubChapter>& chapters, const QByteArray& packageExtra,
                    const QString& packageFolder, const std::vector<ZipEntry>& extraEntries) {
    QByteArray manifest, spine;
    // EPUB wants mimetype first and uncompressed. The container then points at the package: folder
    // "OEBPS" gives "OEBPS/content.opf", an empty folder plain "content.opf".
    std::vector<ZipEntry> entries = {
        {QStringLiteral("mimetype"), "application/epub+zip", true},
        {QStringLiteral("META-INF/container.xml"),
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
         "<rootfile full-path=\"" +
             (packageFolder.isEmpty() ? QByteArray() : packageFolder.toUtf8() + "/") +
             "content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
    };
    int id = 0;
    for (const EpubChapter& chapter : chapters) {
        // Ids count up from c1 by position, so manifest and spine agree even when two chapters
        // share a name.
        const QByteArray itemId = "c" + QByteArray::number(++id);
        manifest += "<item id=\"" + itemId + "\" href=\"" + chapter.name.toUtf8() +
                    "\" media-type=\"application/xhtml+xml\"" +
                    (chapter.properties.isEmpty() ? QByteArray()
                                                  : " properties=\"" + chapter.properties.toUtf8() + "\"") +
                    "/>\n";
        spine += "<itemref idref=\"" + itemId + "\"" + (chapter.linear ? "" : " linear=\"no\"") + "/>\n";
        const QString path = packageFolder.isEmpty() ? chapter.name : packageFolder + u'/' + chapter.name;
        // The manifest holds the name as a URL, the archive holds it decoded: "a%20b.xhtml" is
        // listed as written but stored as "OEBPS/a b.xhtml".
        entries.push_back({QUrl::fromPercentEncoding(path.toUtf8()), chapter.xhtml});
    }
    const QByteArray package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
                               "<metadata/><manifest>\n" +
                               manifest + "</manifest><spine>\n" + spine + "</spine>" + packageExtra +
                               "</package>\n";
    entries.push_back(
        {packageFolder.isEmpty() ? QStringLiteral("content.opf") : packageFolder + "/content.opf", package});
    entries.insert(entries.end(), extraEntries.begin(), extraEntries.end());
    return makeZip(entries);
}

// A reader gets from _rels/.rels to word/document.xml, so that target and the entry's name must
// change together. The body may use the prefixes w and mc; any other it must declare itself.
QByteArray makeDocx(const QByteArray& body) {
    return makeZip({
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>" +
             body + "</w:body></w:document>"},
    });
}

// The style element holds words outside office:text, which turn up in the result of a reader that
// collects all character data. The text may use the prefixes text, draw and svg besides office.
QByteArray makeOdt(const QByteArray& text) {
    return makeZip({
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true},
        {QStringLiteral("content.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
         "<office:automatic-styles><style>не текст</style></office:automatic-styles>"
         "<office:body><office:text>" +
             text + "</office:text></office:body></office:document-content>"},
    });
}

QByteArray makePdf(const std::vector<QStringList>& pages, int pointSize) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the painter and then the writer before bytes is returned, since the PDF
        // is completed only when painting ends.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one unit is one point, and with no margins the coordinates count
        // from the corner of the sheet.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        // Whole numbers only: 12 points give 18, 11 give 16.
        const int lineHeight = pointSize * 3 / 2;
        for (size_t page = 0; page < pages.size(); ++page) {
            // The writer starts with a page open, so only later ones are asked for; an empty list
            // still gives one blank page.
            if (page > 0)
                writer.newPage();
            // The first baseline lies an inch from the top, and nothing breaks a long page: at 12
            // points the 44th line would fall at 846, below A4's 842.
            int y = 72;
            for (const QString& line : pages[page]) {
                const bool indented = line.startsWith(u'\t');
                // The tab itself is not drawn; at 12 points its line starts at 108 instead of 72.
                painter.drawText(indented ? 72 + 3 * pointSize : 72, y, indented ? line.mid(1) : line);
                y += lineHeight;
            }
        }
    }
    return bytes;
}

// Keeps the writer's default resolution, so unlike in makePdf these coordinates are not points.
QByteArray makePdfWithoutText() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(QRect(100, 100, 2000, 1000), Qt::darkGray);
        painter.drawEllipse(QRect(300, 300, 500, 500));
    }
    return bytes;
}

// Has no cross-reference table, so a reader must find the objects by scanning; /O and /U are 32
// bytes each, the length this handler uses.
QByteArray makeLockedPdf() {
    return "%PDF-1.4\n"
           "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
           "4 0 obj<</Filter/Standard/V 1/R 2/P -4"
           "/O<0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef>"
           "/U<fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210>>>endobj\n"
           "trailer<</Root 1 0 R/Encrypt 4 0 R"
           "/ID[<00112233445566778899aabbccddeeff><00112233445566778899aabbccddeeff>]>>\n%%EOF\n";
}

// The folder must exist already; a file of the same name is replaced.
QString writeBookFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
