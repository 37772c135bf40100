#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QXmlStreamReader>

class MarkupSink;

// QXmlStreamReader over a document (as xmlForReader gives it), with the guards a book from outside needs: a
// document that declares entities of its own (the road to entity expansion) is refused before any is used,
// and so is one nested deeper than the limit. Both throw a bookRefusal; a document that is not well-formed
// just ends the walk, and damaged() tells.
class XmlWalk {
public:
    XmlWalk(const QByteArray& document, const BookLimits& limits);

    // The next token; false at the end of the document or at damage.
    bool readNext();
    // After a StartElement: on to its EndElement (false when the document ends first).
    bool skipElement();
    bool damaged() const { return xml.hasError(); }
    int depth() const { return depth_; }
    // The bookRefusal for damage, naming the line.
    [[noreturn]] void refuseDamage() const;

    QXmlStreamReader xml;

private:
    int maxDepth_;
    int depth_ = 0;
};

// Walks a document and hands its elements and text to sink; entity references that XML itself leaves
// unresolved (a document with an external DTD, as XHTML has) are decoded as HTML's named entities.
// Returns false when the document is not well-formed; the sink has then seen only its first part.
bool readXmlMarkup(const QByteArray& document, MarkupSink& sink, const BookLimits& limits);
