#include "books/odt_reader.h"

#include "books/book_encoding.h"
#include "books/book_refusal.h"
#include "books/locked_content.h"
#include "books/text_flow.h"
#include "books/xml_walk.h"
#include "books/zip_archive.h"

#include <QSet>

namespace {

const QString textNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString officeNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString svgNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");

const QSet<QString>& leftOutTextElements() {
    static const QSet<QString> names = {
        QStringLiteral("note"),
        QStringLiteral("table-of-content"),
        QStringLiteral("illustration-index"),
        QStringLiteral("table-index"),
        QStringLiteral("object-index"),
        QStringLiteral("user-index"),
        QStringLiteral("alphabetical-index"),
        QStringLiteral("bibliography"),
        QStringLiteral("tracked-changes"),
        QStringLiteral("sequence-decls"),
        QStringLiteral("variable-decls"),
        QStringLiteral("user-field-decls"),
        QStringLiteral("hidden-text"),
        QStringLiteral("hidden-paragraph"),
    };
    return names;
}

} // namespace

QString odtContentText(const QByteArray& content, const BookLimits& limits) {
    XmlWalk walk(xmlForReader(content), limits);
    TextFlow flow;
    int inBody = 0;
    while (walk.readNext()) {
        const QXmlStreamReader& reader = walk.xml;
        const QStringView uri = reader.namespaceUri();
        const QStringView name = reader.name();
        if (reader.isStartElement()) {
            if (uri == officeNamespace && name == u"text") {
                ++inBody;
            } else if ((uri == textNamespace && leftOutTextElements().contains(name.toString())) ||
                       (uri == officeNamespace && name == u"annotation") ||
                       (uri == svgNamespace && (name == u"title" || name == u"desc"))) {
                walk.skipElement();
            } else if (uri == textNamespace) {
                if (name == u"p" || name == u"h" || name == u"line-break")
                    flow.endLine();
                else if (name == u"s" || name == u"tab")
                    flow.addText(u" "); // runs of spaces read as one
            }
        } else if (reader.isEndElement()) {
            if (uri == officeNamespace && name == u"text" && inBody > 0)
                --inBody;
            else if (uri == textNamespace && (name == u"p" || name == u"h"))
                flow.endLine();
        } else if (reader.isCharacters() && inBody > 0) {
            flow.addText(reader.text());
        }
    }
    if (walk.damaged())
        walk.refuseDamage();
    return flow.take();
}

bool OdtReader::recognises(const BookFile& file) const {
    if (file.zipMimetype.startsWith("application/vnd.oasis.opendocument.text"))
        return true;
    return file.nameEndsWith(".odt") || file.nameEndsWith(".ott");
}

QString OdtReader::read(const QByteArray& bytes, const BookLimits& limits) const {
    ZipArchive archive(bytes, limits);
    if (openDocumentContentCiphered(archive, limits))
        throw bookRefusal(QStringLiteral("Документ защищён паролем."));
    return odtContentText(archive.read(QStringLiteral("content.xml")), limits);
}
