/*
 * Extracts the readable text of an HTML or XHTML page. htmlPageText looks at the start of the page
 * to choose a parser: the strict XML reader for what looks like XHTML, and the tolerant one for
 * the rest and for XHTML that turns out malformed. Either sends its events to an HtmlText, which
 * ignores left-out elements with all they hold, ends lines at block elements and collects the text
 * in its TextFlow until take() is called.
 */
#include "books/html_text.h"

#include "books/book_encoding.h"
#include "books/tolerant_markup.h"
#include "books/xml_walk.h"

#include <QSet>

namespace {

// Names here and in the sets below are lower case, so a name has to be lowered before it is looked
// up. "rt" and "rp" hold the readings of ruby text; the base text itself stays.
const QSet<QString>& skippedElements() {
    static const QSet<QString> names = {
        QStringLiteral("head"),     QStringLiteral("script"),   QStringLiteral("style"),
        QStringLiteral("template"), QStringLiteral("noscript"), QStringLiteral("svg"),
        QStringLiteral("math"),     QStringLiteral("nav"),      QStringLiteral("select"),
        QStringLiteral("textarea"), QStringLiteral("object"),   QStringLiteral("iframe"),
        QStringLiteral("title"),    QStringLiteral("noembed"),  QStringLiteral("noframes"),
        QStringLiteral("rt"),       QStringLiteral("rp"),
    };
    return names;
}

// The line ends at both the start and the end tag of these, so text straight after a closed block
// does not run on from it.
const QSet<QString>& blockElements() {
    static const QSet<QString> names = {
        QStringLiteral("address"),    QStringLiteral("article"),    QStringLiteral("aside"),
        QStringLiteral("blockquote"), QStringLiteral("body"),       QStringLiteral("br"),
        QStringLiteral("caption"),    QStringLiteral("center"),     QStringLiteral("dd"),
        QStringLiteral("details"),    QStringLiteral("dialog"),     QStringLiteral("dir"),
        QStringLiteral("div"),        QStringLiteral("dl"),         QStringLiteral("dt"),
        QStringLiteral("fieldset"),   QStringLiteral("figcaption"), QStringLiteral("figure"),
        QStringLiteral("footer"),     QStringLiteral("form"),       QStringLiteral("h1"),
        QStringLiteral("h2"),         QStringLiteral("h3"),         QStringLiteral("h4"),
        QStringLiteral("h5"),         QStringLiteral("h6"),         QStringLiteral("header"),
        QStringLiteral("hgroup"),     QStringLiteral("hr"),         QStringLiteral("html"),
        QStringLiteral("legend"),     QStringLiteral("li"),         QStringLiteral("main"),
        QStringLiteral("menu"),       QStringLiteral("ol"),         QStringLiteral("option"),
        QStringLiteral("p"),          QStringLiteral("pre"),        QStringLiteral("section"),
        QStringLiteral("summary"),    QStringLiteral("table"),      QStringLiteral("tbody"),
        QStringLiteral("td"),         QStringLiteral("tfoot"),      QStringLiteral("th"),
        QStringLiteral("thead"),      QStringLiteral("tr"),         QStringLiteral("ul"),
    };
    return names;
}

// epub:type and role values of notes, note references and navigation.
const QSet<QString>& leftOutKinds() {
    static const QSet<QString> kinds = {
        QStringLiteral("footnote"),      QStringLiteral("footnotes"),   QStringLiteral("endnote"),
        QStringLiteral("endnotes"),      QStringLiteral("rearnote"),    QStringLiteral("rearnotes"),
        QStringLiteral("note"),          QStringLiteral("noteref"),     QStringLiteral("toc"),
        QStringLiteral("landmarks"),     QStringLiteral("page-list"),   QStringLiteral("pagebreak"),
        QStringLiteral("doc-footnote"),  QStringLiteral("doc-endnote"), QStringLiteral("doc-endnotes"),
        QStringLiteral("doc-noteref"),   QStringLiteral("doc-toc"),     QStringLiteral("doc-pagelist"),
        QStringLiteral("doc-pagebreak"),
    };
    return kinds;
}

// Both attributes may list several values, and one match is enough: "chapter Footnotes" is split
// at the space, lowered and left out for "footnotes". An empty or missing attribute leaves nothing
// out.
bool namesLeftOutKind(const QString& value) {
    if (value.isEmpty())
        return false;
    const auto& kinds = leftOutKinds();
    for (const QStringView token : QStringView(value).split(u' ', Qt::SkipEmptyParts))
        if (kinds.contains(token.toString().toLower()))
            return true;
    return false;
}

bool leftOut(const MarkupElement& element, const QString& name) {
    if (skippedElements().contains(name))
        return true;
    // The attribute's presence is enough, whatever its value, as HTML has it for boolean
    // attributes.
    if (element.hasAttribute(u"hidden"))
        return true;
    return namesLeftOutKind(element.attribute(u"epub:type")) || namesLeftOutKind(element.attribute(u"role"));
}

} // namespace

// A left-out element ends at its own end tag: only elements of its name are counted on the way, so an
// unclosed element inside (a tolerant page's <li> or <meta>) does not keep the rest of the page out.
void HtmlText::startElement(const MarkupElement& element) {
    const QString name = element.name.toString().toLower();
    if (skipDepth_ > 0) {
        // With a <nav> inside a <nav> the depth goes 1, 2, then 1 at the inner end tag and 0 at
        // the outer one; without the count the inner end tag would let the rest of the outer one
        // through.
        if (name == skipName_)
            ++skipDepth_;
        return;
    }
    if (leftOut(element, name)) {
        skipName_ = name;
        skipDepth_ = 1;
        return;
    }
    if (blockElements().contains(name))
        flow_.endLine();
    // Reached only for elements that are kept: a <pre> inside a left-out one is counted neither
    // here nor in endElement, so the two stay in step.
    if (name == u"pre")
        ++preDepth_;
}

void HtmlText::endElement(QStringView elementName) {
    const QString name = elementName.toString().toLower();
    if (skipDepth_ > 0) {
        if (name == skipName_)
            --skipDepth_;
        return;
    }
    if (blockElements().contains(name))
        flow_.endLine();
    // A stray </pre> must not take the depth below zero, or the next <pre> would bring it only to
    // 0 and be read as ordinary text.
    if (name == u"pre" && preDepth_ > 0)
        --preDepth_;
}

void HtmlText::characters(QStringView text) {
    if (skipDepth_ > 0)
        return;
    // White space has meaning inside <pre>, so its text takes the literal path; both paths feed
    // the same flow, which keeps the order.
    if (preDepth_ > 0)
        flow_.addLiteral(text);
    else
        flow_.addText(text);
}

QString htmlPageText(const QByteArray& page, const BookLimits& limits) {
    // A view of at most the first 4096 bytes, without a copy; qMin is needed because first() may
    // not ask for more than a short page has.
    const QByteArrayView head = QByteArrayView(page).first(qMin<qsizetype>(page.size(), 4096));
    // trimmed() removes white space but not a UTF-8 byte order mark, hence the separate test for a
    // mark before the prolog. The namespace catches XHTML that has no prolog.
    const bool looksLikeXhtml = head.trimmed().startsWith("<?xml") || head.startsWith("\xEF\xBB\xBF<?xml") ||
                                head.contains("http://www.w3.org/1999/xhtml");
    if (looksLikeXhtml) {
        HtmlText text;
        text.reserve(page.size());
        // On false, the text gathered up to the error is dropped with this sink, and the page is
        // read again from its own bytes into a new one, so nothing appears twice.
        if (readXmlMarkup(xmlForReader(page), text, limits))
            return text.take();
    }
    HtmlText text;
    readTolerantMarkup(decodeHtmlDocument(page), text, TolerantDialect::Html);
    return text.take();
}
