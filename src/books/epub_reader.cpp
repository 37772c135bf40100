/*
 * Gathers the text of an EPUB book in reading order. The container file leads to the package file,
 * whose manifest and spine give the list of chapter pages; navigation pages and tables of contents
 * are left out. Encrypted chapters refuse the book before any page is converted. The pages are
 * then turned into text in parallel, into slots kept in spine order, and joined with line breaks.
 */
#include "books/epub_reader.h"

#include "books/book_encoding.h"
#include "books/book_refusal.h"
#include "books/html_text.h"
#include "books/in_parallel.h"
#include "books/locked_content.h"
#include "books/xml_walk.h"
#include "books/zip_archive.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <mutex>
#include <vector>

namespace {

const QString containerPath = QStringLiteral("META-INF/container.xml");

struct ManifestItem {
    QString path;
    QString mediaType;
    QString properties;
};

struct Package {
    QHash<QString, ManifestItem> manifest;
    QStringList spine;     // manifest ids in reading order
    QSet<QString> leftOut; // paths of tables of contents
};

// An href of the package as an entry name: relative to the package's folder, without its fragment,
// percent-decoded.
QString entryPath(const QString& folder, const QString& href) {
    // The fragment is cut before percent-decoding, so an encoded "#" in a file name survives:
    // "a%23b.xhtml#p1" gives "a#b.xhtml".
    QString path = href.section(u'#', 0, 0);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path.mid(1));
    // With folder "OEBPS", "../Text/1.xhtml" becomes "Text/1.xhtml", the form in which the archive
    // is asked.
    return QDir::cleanPath(folder.isEmpty() ? path : folder + u'/' + path);
}

QString packagePath(const QByteArray& container, const BookLimits& limits) {
    XmlWalk walk(xmlForReader(container), limits);
    while (walk.readNext()) {
        if (walk.xml.isStartElement() && walk.xml.name() == u"rootfile") {
            const auto attributes = walk.xml.attributes();
            const QString mediaType = attributes.value(QStringLiteral("media-type")).toString();
            const QString path = attributes.value(QStringLiteral("full-path")).toString();
            // A container may list other renditions of the book, so a root file of another media
            // type is passed over; one without a type is accepted.
            if (!path.isEmpty() && (mediaType.isEmpty() || mediaType == u"application/oebps-package+xml"))
                return path;
        }
    }
    throw bookRefusal(QStringLiteral("В книге EPUB не указано её содержание (META-INF/container.xml)."));
}

Package readPackage(const QByteArray& opf, const QString& folder, const BookLimits& limits) {
    Package package;
    XmlWalk walk(xmlForReader(opf), limits);
    while (walk.readNext()) {
        if (!walk.xml.isStartElement())
            continue;
        const auto attributes = walk.xml.attributes();
        const auto value = [&](const char* name) {
            return attributes.value(QLatin1String(name)).toString();
        };
        const QStringView name = walk.xml.name();
        if (name == u"item") {
            package.manifest.insert(value("id"), ManifestItem{entryPath(folder, value("href")),
                                                              value("media-type"), value("properties")});
        } else if (name == u"itemref") {
            // An absent attribute gives an empty string, so items are in the reading order unless
            // they say "no".
            if (value("linear") != u"no")
                package.spine.append(value("idref"));
        } else if (name == u"reference") {
            if (value("type").toLower() == u"toc")
                package.leftOut.insert(entryPath(folder, value("href")));
        }
    }
    if (walk.damaged())
        walk.refuseDamage();
    return package;
}

bool isChapter(const ManifestItem& item) {
    const bool page = item.mediaType == u"application/xhtml+xml" || item.mediaType == u"text/html" ||
                      item.mediaType.isEmpty();
    // The properties are a list parted by spaces, so "scripted nav" counts as navigation while a
    // longer word that merely contains "nav" does not.
    const bool navigation = item.properties.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("nav"));
    return page && !navigation;
}

} // namespace

bool EpubReader::recognises(const BookFile& file) const {
    if (file.zipMimetype == "application/epub+zip")
        return true;
    // Without a mimetype entry the container file decides, but a package that also holds a Word
    // main document is left to the reader for that.
    if (file.zip && file.zipMimetype.isEmpty() && file.zipHas(containerPath) &&
        !file.zipHas("word/document.xml"))
        return true;
    return file.nameEndsWith(".epub");
}

QString EpubReader::read(const QByteArray& bytes, const BookLimits& limits) const {
    ZipArchive archive(bytes, limits);
    const auto container = archive.readIfPresent(containerPath);
    if (!container)
        throw bookRefusal(QStringLiteral("В книге EPUB не указано её содержание (META-INF/container.xml)."));
    const QString opfPath = QDir::cleanPath(packagePath(*container, limits));
    const QString folder = opfPath.contains(u'/') ? opfPath.section(u'/', 0, -2) : QString();
    const Package package = readPackage(archive.read(opfPath), folder, limits);
    QStringList paths;
    QSet<QString> read;
    // Ids missing from the manifest are passed over. Repeats are told by path, not id, so two ids
    // for one file give its text once, at the first place.
    for (const QString& id : package.spine) {
        const auto item = package.manifest.constFind(id);
        if (item == package.manifest.constEnd() || !isChapter(*item) ||
            package.leftOut.contains(item->path) || read.contains(item->path))
            continue;
        read.insert(item->path);
        paths.append(item->path);
    }
    const QSet<QString> ciphered = cipheredEpubEntries(archive, limits);
    // Only the chapters to be read are checked, so an encrypted font or picture does not refuse
    // the book. The set is asked in lower case.
    for (const QString& path : paths)
        if (ciphered.contains(path.toLower()))
            throw bookRefusal(QStringLiteral("Книга EPUB защищена от копирования: её текст зашифрован."));
    // Chapters are read side by side; the archive gives out one at a time, within its limits.
    std::mutex archiveInUse;
    // Each task writes to its own slot, made beforehand, so the writes need no lock and the order
    // does not depend on which chapter finishes first.
    std::vector<QString> chapters(paths.size());
    inParallel(paths.size(), [&](size_t index) {
        std::optional<QByteArray> page;
        {
            // The inner block releases the lock before the page is converted; held any longer, it
            // would make the chapters wait for one another.
            const std::lock_guard<std::mutex> lock(archiveInUse);
            page = archive.readIfPresent(paths[index]);
        }
        // A chapter the package names but the archive lacks is passed over, as reading systems do.
        if (page)
            chapters[index] = htmlPageText(*page, limits);
    });
    // One extra for each line break: chapters of 10 and 20 characters reserve 32 and use 31, so
    // the text does not grow while it is joined.
    qsizetype length = 0;
    for (const QString& chapter : chapters)
        length += chapter.size() + 1;
    QString text;
    text.reserve(length);
    for (QString& chapter : chapters) {
        // Missing and empty chapters are left out here, so they add no blank lines.
        if (chapter.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += chapter;
        chapter = QString();
    }
    // May be empty when no chapter gave text; readBookBytes turns that into a refusal.
    return text;
}
