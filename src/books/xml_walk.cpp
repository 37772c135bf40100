/*
 * Reads XML token by token while counting depth, and feeds a markup sink from it.
 * XmlWalk::readNext() is where both guards sit, so callers have to advance through it and not
 * through the public xml member, whose own readNext() would bypass the guards and leave depth_
 * wrong. readXmlMarkup() drives the walk to its end and then asks damaged() whether that end was a
 * proper one.
 */
#include "books/xml_walk.h"

#include "books/book_refusal.h"
#include "books/html_entities.h"
#include "books/markup_sink.h"

XmlWalk::XmlWalk(const QByteArray& document, const BookLimits& limits)
    : xml(document)
    , maxDepth_(limits.maxNestingDepth) {}

bool XmlWalk::readNext() {
    if (xml.atEnd())
        return false;
    switch (xml.readNext()) {
    case QXmlStreamReader::DTD:
        // The DTD comes before the root element, so the refusal precedes any use of an entity. A
        // DTD that only names an external file declares nothing here and passes.
        if (!xml.entityDeclarations().isEmpty())
            throw bookRefusal(QStringLiteral("Файл объявляет собственные XML-сущности, а так устроены "
                                             "«XML-бомбы»; такие файлы не открываются."));
        break;
    case QXmlStreamReader::StartElement:
        // The root has depth 1, and an element at exactly maxDepth_ is still accepted. At an
        // EndElement the depth is already that of the parent.
        if (++depth_ > maxDepth_)
            throw bookRefusal(QStringLiteral("Разметка файла вложена глубже %1 уровней.").arg(maxDepth_));
        break;
    case QXmlStreamReader::EndElement:
        --depth_;
        break;
    case QXmlStreamReader::Invalid:
        return false;
    default:
        break;
    }
    // The reader is at its end as soon as EndDocument is read; that token is still handed out, and
    // the next call returns false.
    return !xml.atEnd() || xml.tokenType() == QXmlStreamReader::EndDocument;
}

bool XmlWalk::skipElement() {
    // For an element at depth 3 the target is 2: a child's end leaves the depth at 3, and only the
    // element's own end brings it to 2.
    const int target = depth_ - 1;
    while (readNext())
        if (xml.isEndElement() && depth_ == target)
            return true;
    return false;
}

void XmlWalk::refuseDamage() const {
    throw bookRefusal(QStringLiteral("Разметка файла повреждена (строка %1).").arg(xml.lineNumber()));
}

namespace {

// Without namespace processing a name is the qualified name; the sinks go by the local part.
QStringView localName(QStringView name) {
    const qsizetype colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

} // namespace

bool readXmlMarkup(const QByteArray& document, MarkupSink& sink, const BookLimits& limits) {
    XmlWalk walk(document, limits);
    // The sinks go by local names and attributes as written, so namespaces are left unresolved: a good
    // part of the reader's time, and a prefix that is never declared is then no damage.
    walk.xml.setNamespaceProcessing(false);
    while (walk.readNext()) {
        QXmlStreamReader& xml = walk.xml;
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = xml.attributes();
            sink.startElement(MarkupElement(localName(xml.name()), attributes));
            break;
        }
        case QXmlStreamReader::EndElement:
            sink.endElement(localName(xml.name()));
            break;
        case QXmlStreamReader::Characters:
            sink.characters(xml.text());
            break;
        case QXmlStreamReader::EntityReference:
            // A name that namedEntity() does not know adds nothing to the text, and the walk goes
            // on.
            if (const auto character = namedEntity(xml.name()))
                sink.characters(*character);
            break;
        default:
            break;
        }
    }
    return !walk.damaged();
}
