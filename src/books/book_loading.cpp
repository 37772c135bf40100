#include "books/book_loading.h"

#include "books/book_reader.h"
#include "books/book_refusal.h"
#include "books/docx_reader.h"
#include "books/epub_reader.h"
#include "books/fb2_reader.h"
#include "books/html_reader.h"
#include "books/odt_reader.h"
#include "books/pdf_reader.h"
#include "books/rtf_reader.h"
#include "books/zip_archive.h"

#include "document/regular_file_reading.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough to see a signature or a root element past a prolog and comments.
constexpr qint64 headSize = 4096;

bool isPlainTextName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".txt")) || fileName.endsWith(QLatin1String(".text"));
}

// Whether the start of a file, or its name, could belong to a book; only then is the whole file read.
bool mayBeBook(const QString& fileName, const QByteArray& head) {
    BookFile file;
    file.fileName = fileName;
    file.bytes = head;
    file.zip = startsAsZip(head);
    if (file.zip)
        return true;
    for (const auto& reader : bookReaders())
        if (reader->recognises(file))
            return true;
    return false;
}

BookFile inspect(const QString& fileName, const QByteArray& bytes, const BookLimits& limits) {
    BookFile file;
    file.fileName = fileName;
    file.bytes = bytes;
    file.zip = startsAsZip(bytes);
    if (file.zip) {
        try {
            file.zipNames = ZipArchive(bytes, limits).names();
        } catch (const RuntimeError&) {
            // Told by name, if at all; its reader then says what is wrong with it.
            return file;
        }
        try {
            // The mimetype entry is a few dozen bytes; a larger one is not a real one.
            BookLimits small = limits;
            small.maxUnpackedSize = 1024;
            ZipArchive archive(bytes, small);
            file.zipMimetype =
                archive.readIfPresent(QStringLiteral("mimetype")).value_or(QByteArray()).trimmed();
        } catch (const RuntimeError&) {
        }
    }
    return file;
}

} // namespace

QByteArray BookFile::head() const {
    QByteArrayView view(bytes);
    view = view.first(qMin<qsizetype>(view.size(), headSize));
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty() &&
           (view.front() == ' ' || view.front() == '\t' || view.front() == '\r' || view.front() == '\n'))
        view = view.sliced(1);
    return view.toByteArray();
}

const std::vector<std::unique_ptr<BookReader>>& bookReaders() {
    static const auto readers = [] {
        std::vector<std::unique_ptr<BookReader>> list;
        list.push_back(std::make_unique<PdfReader>());
        list.push_back(std::make_unique<RtfReader>());
        list.push_back(std::make_unique<EpubReader>());
        list.push_back(std::make_unique<DocxReader>());
        list.push_back(std::make_unique<OdtReader>());
        list.push_back(std::make_unique<Fb2Reader>());
        list.push_back(std::make_unique<HtmlReader>());
        return list;
    }();
    return readers;
}

std::optional<Book> readBookBytes(const QString& fileName, const QByteArray& bytes,
                                  const BookLimits& limits) {
    const QString name = fileName.toLower();
    if (isPlainTextName(name))
        return std::nullopt;
    const BookFile file = inspect(name, bytes, limits);
    for (const auto& reader : bookReaders()) {
        if (!reader->recognises(file))
            continue;
        Book book{reader->read(bytes, limits), reader->format()};
        if (book.text.isEmpty())
            throw bookRefusal(QStringLiteral("В файле нет текста."));
        return book;
    }
    return std::nullopt;
}

std::optional<Book> readBook(const QString& path, const BookLimits& limits) {
    const QString name = QFileInfo(path).fileName().toLower();
    if (path.isEmpty() || isPlainTextName(name))
        return std::nullopt;
    // What is not a regular file, or cannot be opened, is left to the text loading, which says what is
    // wrong with it. Looked at before the open: opening a FIFO, even without waiting, makes us its reader
    // for a moment, which a writer waiting on it sees. Opened without blocking, as the text loading
    // opens, for a FIFO put in the file's place since.
    struct stat before {};
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    const auto close = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QByteArray head(headSize, Qt::Uninitialized);
    const ssize_t got = ::pread(descriptor, head.data(), size_t(headSize), 0);
    if (got < 0)
        return std::nullopt;
    head.truncate(got);
    if (!mayBeBook(name, head))
        return std::nullopt;
    if (status.st_size > limits.maxFileSize)
        throw bookRefusal(QStringLiteral("Файл больше %1 МБ.").arg(limits.maxFileSize / (1024 * 1024)));
    const FileBytes bytes = readToEnd(descriptor, status.st_size, limits.maxFileSize, path);
    return readBookBytes(name, bytes.bytes(), limits);
}
