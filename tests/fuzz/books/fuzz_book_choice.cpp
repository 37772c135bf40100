// Any bytes under any of the names a book may have: the choice of a reader and the reader it makes
// either give a text the view can take, with a known format's tag, or a refusal with its reason.

#include "book_checks.h"
#include "books/book_loading.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList names = {
        QStringLiteral("book"),      QStringLiteral("book.fb2"),  QStringLiteral("book.fb2.zip"),
        QStringLiteral("book.epub"), QStringLiteral("page.html"), QStringLiteral("page.xhtml"),
        QStringLiteral("doc.docx"),  QStringLiteral("doc.odt"),   QStringLiteral("doc.rtf"),
        QStringLiteral("book.pdf"),  QStringLiteral("notes.txt"),
    };
    if (size == 0)
        return 0;
    const QString name = names[data[0] % names.size()];
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    static const QStringList formats = {
        QStringLiteral("FB2"), QStringLiteral("EPUB"), QStringLiteral("HTML"), QStringLiteral("DOCX"),
        QStringLiteral("ODT"), QStringLiteral("RTF"),  QStringLiteral("PDF")};
    checkReading([&] {
        const auto book = readBookBytes(name, bytes, fuzzLimits());
        if (!book)
            return QString();
        if (!formats.contains(book->format))
            bookCheckFailed("an unknown format", book->format);
        if (book->text.isEmpty())
            bookCheckFailed("a book without text", name);
        return book->text;
    });
    return 0;
}
