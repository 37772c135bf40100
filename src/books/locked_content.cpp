/*
 * Detects books whose container opens but whose content is encrypted. An Office file is judged by
 * its raw bytes, while EPUB and OpenDocument files are judged by walking an XML list inside the
 * archive, where elements seen earlier give the meaning of later ones. A missing list means that
 * nothing is ciphered.
 */
#include "books/locked_content.h"

#include "books/book_encoding.h"
#include "books/xml_walk.h"
#include "books/zip_archive.h"

#include <QDir>
#include <QUrl>

bool isPasswordProtectedOfficeFile(const QByteArray& bytes) {
    static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (!bytes.startsWith(compoundFile))
        return false;
    // Stream names are UTF-16LE in the compound file's directory.
    static const QByteArray stream = [] {
        QByteArray name;
        // Each ASCII letter is followed by a zero byte ('E', 0, 'n', 0 and so on), 32 bytes for
        // the 16 letters.
        for (const char c : QByteArray("EncryptedPackage"))
            name.append(c).append('\0');
        return name;
    }();
    return bytes.contains(stream);
}

QSet<QString> cipheredEpubEntries(ZipArchive& archive, const BookLimits& limits) {
    QSet<QString> ciphered;
    const auto list = archive.readIfPresent(QStringLiteral("META-INF/encryption.xml"));
    if (!list)
        return ciphered;
    XmlWalk walk(xmlForReader(*list), limits);
    QString algorithm;
    // A list that breaks off counts for what it said before: what it names is ciphered all the same.
    while (walk.readNext()) {
        if (!walk.xml.isStartElement())
            continue;
        const QStringView name = walk.xml.name();
        if (name == u"EncryptedData") {
            algorithm.clear();
        } else if (name == u"EncryptionMethod") {
            algorithm = walk.xml.attributes().value(QLatin1String("Algorithm")).toString();
        } else if (name == u"CipherReference") {
            const bool fontObfuscation = algorithm == u"http://www.idpf.org/2008/embedding" ||
                                         algorithm == u"http://ns.adobe.com/pdf/enc#RC";
            if (fontObfuscation)
                continue;
            // URIs are relative to the container's root.
            const QString uri = walk.xml.attributes().value(QLatin1String("URI")).toString();
            // "OEBPS/a/../My%20Text.xhtml" becomes "OEBPS/My Text.xhtml" and is stored as
            // "oebps/my text.xhtml", so callers have to look entries up in lower case.
            QString path = QDir::cleanPath(QUrl::fromPercentEncoding(uri.toUtf8()));
            if (path.startsWith(u'/'))
                path = path.mid(1);
            ciphered.insert(path.toLower());
        }
    }
    return ciphered;
}

bool openDocumentContentCiphered(ZipArchive& archive, const BookLimits& limits) {
    const auto manifest = archive.readIfPresent(QStringLiteral("META-INF/manifest.xml"));
    if (!manifest)
        return false;
    XmlWalk walk(xmlForReader(*manifest), limits);
    bool inContent = false;
    while (walk.readNext()) {
        if (!walk.xml.isStartElement())
            continue;
        const QStringView name = walk.xml.name();
        if (name == u"file-entry") {
            const auto attributes = walk.xml.attributes();
            const QString path =
                attributes
                    .value(QLatin1String("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"),
                           QLatin1String("full-path"))
                    .toString();
            // Set anew at each file-entry, so encryption data counts only for the entry it
            // follows; cleanPath lets "./content.xml" match as well.
            inContent = QDir::cleanPath(path) == u"content.xml";
        } else if (name == u"encryption-data" && inContent) {
            return true;
        }
    }
    return false;
}
