// Files that are damaged, encrypted, hostile or without text are refused with a reason in Russian, and
// what is no book is left to the plain-text loading.

#include "books/book.h"
#include "books/book_loading.h"
#include "core/program_module.h"
#include "core/runtime_error.h"
#include "support/book_fixtures.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The doctype goes between the XML declaration and the root element, the one place where XML
// allows it.
QByteArray fb2(const QByteArray& body, const QByteArray& doctype = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + doctype +
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">" + body + "</FictionBook>";
}

// The well-known entity expansion: ten levels, each ten times the one below.
QByteArray entityBomb() {
    // The last entity stands for ten to the tenth copies of two letters, twenty billion
    // characters, out of less than a kilobyte of declarations. The test must therefore end in a
    // refusal before anything is expanded.
    QByteArray doctype = "<!DOCTYPE FictionBook [\n<!ENTITY e0 \"ха\">\n";
    for (int level = 1; level <= 10; ++level) {
        doctype += "<!ENTITY e" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            doctype += "&e" + QByteArray::number(level - 1) + ";";
        doctype += "\">\n";
    }
    // Only the doctype, without a root element. It names FictionBook as the root, so callers
    // testing other formats replace that name with their own.
    return doctype + "]>\n";
}

// A depth of 2 with <a> and </a> around x gives <a><a>x</a></a>; the tags are balanced, so depth
// is the only thing wrong with the result.
QByteArray nested(const QByteArray& open, const QByteArray& close, int depth, const QByteArray& inside) {
    return open.repeated(depth) + inside + close.repeated(depth);
}

// Text that packs poorly, so that only its size counts.
QByteArray varied(int size) {
    // Starts from a fixed seed, so each run tests the same bytes. The result can be one byte
    // longer than asked for, when the last letter is followed by a space.
    QByteArray bytes;
    quint32 state = 7;
    while (bytes.size() < size) {
        // The unsigned product wraps at 32 bits, which the generator counts on. Its low bits
        // repeat after short periods, so the letter is drawn from the bits above the sixteenth.
        state = state * 1103515245u + 12345u;
        bytes += char('a' + (state >> 16) % 26);
        if ((state >> 8) % 7 == 0)
            bytes += ' ';
    }
    return bytes;
}

QByteArray epubWithChapter(const QByteArray& xhtml) {
    return makeEpub({{QStringLiteral("c.xhtml"), xhtml}});
}

// A zip whose headers state another unpacked size for its one entry than it has.
QByteArray zipStatingSize(const QByteArray& content, quint32 statedSize) {
    QByteArray zip = makeZip({{QStringLiteral("word/document.xml"), content}});
    // Writes the size lowest byte first, as ZIP stores numbers: 100 becomes 64 00 00 00, and
    // 0x7FFFFFFF becomes FF FF FF 7F.
    const auto patch = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((statedSize >> (8 * i)) & 0xFF);
    };
    patch(22); // the local header's unpacked size
    // The size is stated a second time in the central directory, whose record begins with this
    // signature. Both places are changed so that they agree, whichever of them the reader goes by.
    // With one entry there is only one record to find.
    const qsizetype central = zip.indexOf("PK\x01\x02");
    patch(central + 24);
    return zip;
}

// META-INF/encryption.xml naming the entry as ciphered by the algorithm.
ZipEntry encryptionList(const QByteArray& algorithm, const QByteArray& entry) {
    // The entry is given by its path from the archive's root, such as OEBPS/c.xhtml, not relative
    // to the package.
    return {QStringLiteral("META-INF/encryption.xml"),
            "<?xml version=\"1.0\"?><encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
            "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
            "Algorithm=\"" +
                algorithm + "\"/><enc:CipherData><enc:CipherReference URI=\"" + entry +
                "\"/></enc:CipherData></enc:EncryptedData></encryption>"};
}

// The start of what Office writes for a document saved with a password: a compound file whose
// directory names the EncryptionInfo and EncryptedPackage streams.
QByteArray passwordProtectedOfficeFile() {
    QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Fills the header up to offset 1024, where the directory entries begin; each of them takes
    // 128 bytes.
    bytes += QByteArray(1024 - bytes.size(), '\0');
    // The second name is split after \x06 because D and a are hexadecimal digits and would
    // otherwise be read as part of the escape.
    for (const QString& stream : {QStringLiteral("Root Entry"),
                                  QStringLiteral("\x06"
                                                 "DataSpaces"),
                                  QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")}) {
        // The names are stored in UTF-16 as it lies in memory, two bytes a character, so "Root
        // Entry" takes 20 bytes and is filled with 108 zeros.
        QByteArray entry(reinterpret_cast<const char*>(stream.utf16()), stream.size() * 2);
        entry += QByteArray(128 - entry.size(), '\0');
        bytes += entry;
    }
    return bytes + varied(4096);
}

// An ODT saved with a password: its content is ciphered, and the manifest says how.
QByteArray passwordProtectedOdt() {
    // The zip entries themselves carry no password and content.xml is mere noise, so only the
    // encryption-data element of the manifest tells that the document is ciphered.
    return makeZip({
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true},
        {QStringLiteral("content.xml"), varied(2048)},
        {QStringLiteral("META-INF/manifest.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
         "<manifest:file-entry manifest:full-path=\"/\" "
         "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\" "
         "manifest:size=\"2048\"><manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" "
         "manifest:checksum=\"AAAA\"><manifest:algorithm "
         "manifest:algorithm-name=\"http://www.w3.org/2001/04/xmlenc#aes256-cbc\" "
         "manifest:initialisation-vector=\"AAAA\"/></manifest:encryption-data></manifest:file-entry>"
         "</manifest:manifest>"},
    });
}

} // namespace

// Lets BookLimits serve as a column of test data. It has to stand at global scope, outside the
// unnamed namespace, and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(BookLimits)

class BookRefusalsTest : public QObject {
    Q_OBJECT

private slots:
    void refusesWithAReason_data();
    void refusesWithAReason();
    void leavesPlainTextsToTheTextLoading_data();
    void leavesPlainTextsToTheTextLoading();
    void leavesWhatIsNoRegularFile();
    void refusesAFileOverTheSizeLimit();
    void refusesWithoutItsModule_data();
    void refusesWithoutItsModule();
};

// The reason is a fragment of the Russian message, enough to tell one refusal from another without
// fixing the whole wording. The limits are a column too, so that a row can lower one and reach it
// with a small file.
void BookRefusalsTest::refusesWithAReason_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BookLimits>("limits");
    QTest::addColumn<QString>("reason");

    const BookLimits standard;
    // Lowered to 64 KB and three entries, so that the limits on total size and on count can be
    // passed without building large archives.
    BookLimits small;
    small.maxUnpackedSize = 64 * 1024;
    small.maxArchiveEntries = 3;

    // Eight megabytes of spaces pack about a thousand to one, far beyond the hundredfold allowed,
    // though they are well within the total size.
    QTest::newRow("zip bomb by its packing ratio")
        << "bomb.epub" << epubWithChapter(QByteArray(8 * 1024 * 1024, ' ')) << standard
        << QStringLiteral("сжат больше чем в 100 раз");
    // The varied text packs poorly, so it is the total of 64 KB that stops these 100 KB and not
    // the packing ratio.
    QTest::newRow("archive that unpacks beyond the total")
        << "big.docx" << makeDocx("<w:p><w:r><w:t>" + varied(100 * 1024) + "</w:t></w:r></w:p>") << small
        << QStringLiteral("распаковывается больше чем в 64 КБ");
    // The entry is a few bytes long but states about 2 GB, and the refusal names the standard
    // limit: the stated size counts before anything is unpacked.
    QTest::newRow("header that overstates the size")
        << "big.docx" << zipStatingSize("<w:document/>", 0x7FFFFFFF) << standard
        << QStringLiteral("распаковывается больше чем в 256 МБ");
    // The other way round, 200 KB arrive where 100 bytes are stated, so the stated size cannot be
    // relied on as the real one.
    QTest::newRow("header that understates the size")
        << "small.docx" << zipStatingSize(varied(200 * 1024), 100) << standard << QStringLiteral("повреждён");
    // The two chapters come on top of the files that every EPUB needs, which takes the archive
    // past three entries.
    QTest::newRow("too many entries") << "many.epub"
                                      << makeEpub({{QStringLiteral("a.xhtml"), xhtmlPage("<p>1</p>")},
                                                   {QStringLiteral("b.xhtml"), xhtmlPage("<p>2</p>")}})
                                      << small << QStringLiteral("больше 3 файлов");
    QTest::newRow("encrypted entry") << "secret.epub"
                                     << makeZip({{QStringLiteral("mimetype"), "application/epub+zip", true},
                                                 {QStringLiteral("META-INF/container.xml"), "<container/>",
                                                  false, "пароль"}})
                                     << standard << QStringLiteral("зашифрована");
    // Here the ciphered entry is a chapter. A list of ciphered entries is no ground for refusal in
    // itself, since an EPUB may cipher its fonts alone.
    QTest::newRow("EPUB whose chapters are ciphered (copy protection)")
        << "drm.epub"
        << makeEpub({{QStringLiteral("c.xhtml"), varied(2048)}}, {}, QStringLiteral("OEBPS"),
                    {encryptionList("http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/c.xhtml")})
        << standard << QStringLiteral("защищена от копирования");
    // The name promises a zip, but the bytes are a compound file; the message must speak of the
    // password and not of a damaged archive.
    QTest::newRow("DOCX saved with a password")
        << "secret.docx" << passwordProtectedOfficeFile() << standard << QStringLiteral("защищён паролем");
    QTest::newRow("ODT saved with a password")
        << "secret.odt" << passwordProtectedOdt() << standard << QStringLiteral("защищён паролем");
    // A zip keeps its directory at the end, so the first half has entries but no list of them.
    const QByteArray epub = epubWithChapter(xhtmlPage("<p>Текст.</p>"));
    QTest::newRow("cut archive") << "cut.epub" << epub.left(epub.size() / 2) << standard
                                 << QStringLiteral("повреждён");
    QByteArray corrupted = makeDocx("<w:p><w:r><w:t>" + varied(4096) + "</w:t></w:r></w:p>");
    // 17 is the length of the name, so this hits the byte 200 past its end, within the packed
    // data. XOR with a value other than zero is certain to change the byte.
    corrupted[corrupted.indexOf("word/document.xml") + 17 + 200] ^= 0x55;
    QTest::newRow("damaged packed data")
        << "bad.docx" << corrupted << standard << QStringLiteral("повреждён");
    // The extension .epub claims a book, so plain text under it is refused and not handed on to
    // the text loading.
    QTest::newRow("not a zip at all")
        << "book.epub" << QByteArray("Просто текст.") << standard << QStringLiteral("не архив ZIP");
    QTest::newRow("EPUB without its container")
        << "book.epub" << makeZip({{QStringLiteral("mimetype"), "application/epub+zip", true}}) << standard
        << QStringLiteral("container.xml");
    // The container is in order but points to a package that the archive lacks; the message names
    // the path that was looked for.
    QTest::newRow("EPUB whose package is missing")
        << "book.epub"
        << makeZip({{QStringLiteral("mimetype"), "application/epub+zip", true},
                    {QStringLiteral("META-INF/container.xml"),
                     "<container><rootfiles><rootfile "
                     "full-path=\"OEBPS/content.opf\"/></rootfiles></container>"}})
        << standard << QStringLiteral("OEBPS/content.opf");

    const QString entities = QStringLiteral("XML-сущности");
    QTest::newRow("FB2 entity expansion")
        << "bomb.fb2" << fb2("<body><p>&e10;</p></body>", entityBomb()) << standard << entities;
    // This entity does not grow but would draw a file from the disk into the book; it is refused
    // for the same reason as the expanding ones.
    QTest::newRow("FB2 with an external entity")
        << "leak.fb2"
        << fb2("<body><p>&secret;</p></body>",
               "<!DOCTYPE FictionBook [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n")
        << standard << entities;
    // The doctype's root name is changed to match the page, so that the entities are the only
    // thing wrong with it.
    QTest::newRow("EPUB chapter with entities")
        << "bomb.epub"
        << epubWithChapter("<?xml version=\"1.0\"?>\n" + entityBomb().replace("FictionBook", "html") +
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>&e10;</p></body></html>")
        << standard << entities;
    QTest::newRow("DOCX with entities")
        << "bomb.docx"
        << makeZip(
               {{QStringLiteral("word/document.xml"),
                 "<?xml version=\"1.0\"?>" + entityBomb().replace("FictionBook", "w:document") +
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                     "<w:body><w:p><w:r><w:t>&e10;</w:t></w:r></w:p></w:body></w:document>"}})
        << standard << entities;

    // The rows below nest 300 levels, past the limit of 256, in each kind of markup the reader
    // follows: FB2 sections, XHTML, ODT spans and RTF groups.
    const QString depth = QStringLiteral("глубже 256");
    QTest::newRow("FB2 nested too deep")
        << "deep.fb2"
        << fb2(nested("<section>", "</section>", 300, "<p>дно</p>").prepend("<body>") + "</body>") << standard
        << depth;
    QTest::newRow("EPUB chapter nested too deep")
        << "deep.epub" << epubWithChapter(xhtmlPage(nested("<div>", "</div>", 300, "дно"))) << standard
        << depth;
    QTest::newRow("ODT nested too deep")
        << "deep.odt"
        << makeOdt(nested("<text:span>", "</text:span>", 300, "дно").prepend("<text:p>") + "</text:p>")
        << standard << depth;
    QTest::newRow("RTF groups nested too deep")
        << "deep.rtf" << nested("{", "}", 300, "text").prepend("{\\rtf1 ") + "}" << standard << depth;

    // A wrongly closed tag is fatal in a DOCX, whereas FB2 books and EPUB chapters with faulty
    // markup are still read.
    QTest::newRow("DOCX that is not well-formed")
        << "bad.docx" << makeDocx("<w:p><w:r><w:t>обрыв</w:r></w:p>") << standard
        << QStringLiteral("повреждена");

    QTest::newRow("PDF without text")
        << "scan.pdf" << makePdfWithoutText() << standard << QStringLiteral("нет текстового слоя");
    QTest::newRow("PDF with a password")
        << "locked.pdf" << makeLockedPdf() << standard << QStringLiteral("защищён паролем");
    const QByteArray pdf = makePdf({{QStringLiteral("Строка текста.")}});
    QTest::newRow("cut PDF") << "cut.pdf" << pdf.left(pdf.size() / 2) << standard
                             << QStringLiteral("повреждён");
    // Three short pages against a limit of two test the page count without a long document.
    BookLimits fewPages;
    fewPages.maxPdfPages = 2;
    QTest::newRow("PDF with too many pages")
        << "long.pdf" << makePdf({{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}})
        << fewPages << QStringLiteral("больше 2 страниц");
    // With no time allowed, a single short page already takes too long, so the row needs no slow
    // PDF and does not depend on the machine's speed.
    BookLimits noTime;
    noTime.maxPdfMilliseconds = 0;
    QTest::newRow("PDF whose pages take too long")
        << "slow.pdf" << makePdf({{QStringLiteral("Текст.")}}) << noTime << QStringLiteral("читается дольше");
    QTest::newRow("PDF by name only")
        << "book.pdf" << QByteArray("не PDF") << standard << QStringLiteral("повреждён");

    // These files are sound but hold nothing to read. The FB2 has a title in its description,
    // which does not count as text.
    const QString noText = QStringLiteral("нет текста");
    QTest::newRow("EPUB of pictures")
        << "comic.epub" << epubWithChapter(xhtmlPage("<p><img src=\"1.png\"/></p>")) << standard << noText;
    QTest::newRow("FB2 without a body")
        << "empty.fb2"
        << fb2("<description><title-info><book-title>Т</book-title></title-info></description>") << standard
        << noText;
}

void BookRefusalsTest::refusesWithAReason() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(BookLimits, limits);
    QFETCH(QString, reason);

    // Returning at all is a failure here, with a book or without one; the message tells which of
    // the two happened and shows the start of what was read.
    try {
        const auto book = readBookBytes(fileName, bytes, limits);
        QFAIL(qPrintable(book ? QStringLiteral("read as %1: %2").arg(book->format, book->text.left(200))
                              : QStringLiteral("taken for a plain text")));
    } catch (const RuntimeError& error) {
        // All refusals share one error number, so only the description tells them apart.
        QCOMPARE(error.number(), int(RuntimeError::InvalidFileFormat));
        QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
    }
}

// For these files readBookBytes must return nothing and throw nothing, which is how a file is
// passed on to the plain-text loading.
void BookRefusalsTest::leavesPlainTextsToTheTextLoading_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("text") << "notes" << QByteArray("Просто текст, без разметки.");
    // A .txt name outweighs the content, whatever the letter case: neither HTML nor, in the next
    // row, a complete EPUB is opened as a book under it.
    QTest::newRow("HTML in a .txt file")
        << "page.txt" << QByteArray("<html><body><p>Разметка</p></body></html>");
    QTest::newRow("book in a .TXT file")
        << "Clipboard.TXT" << makeEpub({{QStringLiteral("c.xhtml"), xhtmlPage("<p>Текст.</p>")}});
    QTest::newRow("zip without a book") << "photos.zip" << makeZip({{QStringLiteral("a.png"), "\x89PNG"}});
    QTest::newRow("empty file") << "nothing" << QByteArray();
    // The marks of PDF and FB2 stand in mid-sentence, so finding them anywhere in the bytes must
    // not be enough.
    QTest::newRow("a text that speaks of formats")
        << "notes" << QByteArray("Заметки: файл начинается с %PDF-1.4, а книга FB2 с <FictionBook>.");
}

void BookRefusalsTest::leavesPlainTextsToTheTextLoading() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);

    QVERIFY(!readBookBytes(fileName, bytes));
    // The same bytes again from the disk, since readBook looks at the file itself before it has
    // any bytes to judge.
    const QTemporaryDir folder;
    QVERIFY(!readBook(writeBookFile(folder.path(), fileName, bytes)));
}

// Opening a FIFO to look at its start would block until a writer comes.
void BookRefusalsTest::leavesWhatIsNoRegularFile() {
    const QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("book.fb2"));
    // The FIFO bears a book's extension, so its name alone would not keep it from being opened;
    // mkfifo returns 0 when it has made it.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!readBook(fifo));
    QVERIFY(!readBook(folder.path()));
    QVERIFY(!readBook(folder.filePath(QStringLiteral("missing.epub"))));
}

void BookRefusalsTest::refusesAFileOverTheSizeLimit() {
    const QTemporaryDir folder;
    BookLimits limits;
    limits.maxFileSize = 1024;
    // The text of 2048 characters and its markup come to more than 1024 bytes and less than 4096,
    // so the two limits fall on either side of the file's size.
    const QString path = writeBookFile(folder.path(), QStringLiteral("big.fb2"),
                                       fb2("<body><p>" + QByteArray(2048, 'x') + "</p></body>"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, readBook(path, limits));
    // The same file is read once the limit allows it, which shows that its size was the only
    // ground for the refusal.
    limits.maxFileSize = 4096;
    QVERIFY(readBook(path, limits));
}

void BookRefusalsTest::refusesWithoutItsModule_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QByteArray>("moduleBytes"); // none: no file
    QTest::addColumn<QString>("reason");
    const QByteArray pdf = makePdf({{QStringLiteral("Строка текста.")}});
    const QByteArray epub = makeEpub({{QStringLiteral("c.xhtml"), xhtmlPage("<p>Строка текста.</p>")}});
    const QString missing = QStringLiteral("Не найден модуль программы");
    QTest::newRow("PDF, module missing") << "book.pdf" << pdf << "libvocalibrum-pdf.so" << QByteArray()
                                         << QStringLiteral("Файлы PDF не читаются: ") + missing;
    // The file is there under the module's name but is not a library, so the message must differ
    // from that for an absent one.
    QTest::newRow("PDF, module not a library")
        << "book.pdf" << pdf << "libvocalibrum-pdf.so" << QByteArray("не библиотека")
        << QStringLiteral("не открывается");
    QTest::newRow("EPUB, module missing")
        << "book.epub" << epub << "libvocalibrum-zip.so" << QByteArray()
        << QStringLiteral("Книги в архивах (EPUB, DOCX, ODT, FB2.ZIP) не читаются: ") + missing;
}

// Poppler and QuaZip are in modules opened on first use: without one its books are refused in words,
// and the other formats still open.
void BookRefusalsTest::refusesWithoutItsModule() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, module);
    QFETCH(QByteArray, moduleBytes);
    QFETCH(QString, reason);
    const QTemporaryDir folder;
    if (!moduleBytes.isEmpty()) {
        QFile file(folder.filePath(module));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(moduleBytes) == moduleBytes.size());
    }
    // The module is now looked for in a temporary folder that holds at most the broken file.
    ProgramModule::setFolder(folder.path());
    // Puts the usual folder back even when a failed check leaves the test early; otherwise later
    // tests would search a folder that has been removed.
    const auto restore = qScopeGuard([] { ProgramModule::setFolder(QString()); });
    try {
        readBookBytes(fileName, bytes);
        QFAIL("read without the module");
    } catch (const RuntimeError& error) {
        QCOMPARE(error.number(), int(RuntimeError::InvalidFileFormat));
        QVERIFY2(error.description().contains(reason), qPrintable(error.description()));
        // The message must give the full path of the module, so that the user can see which file
        // is wanted and where.
        QVERIFY2(error.description().contains(folder.filePath(module)), qPrintable(error.description()));
    }
    // Checked while the module is still out of reach: an FB2 needs neither of them.
    const auto other = readBookBytes(QStringLiteral("a.fb2"), fb2("<body><p>Текст.</p></body>"));
    QVERIFY(other && other->text.contains(QStringLiteral("Текст.")));

    // With the usual folder back, the same book must open in the same process, so a failed load
    // must not be remembered.
    ProgramModule::setFolder(QString());
    const auto book = readBookBytes(fileName, bytes);
    QVERIFY(book && book->text.contains(QStringLiteral("Строка текста.")));
}

QTEST_MAIN(BookRefusalsTest)
#include "tst_book_refusals.moc"
