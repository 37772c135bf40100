#pragma once

#include "books/book.h"
#include "books/markup_sink.h"
#include "books/text_flow.h"

#include <QByteArrayView>
#include <QString>

// The text an HTML or XHTML page shows: blocks (paragraphs, headings, list items, table cells) on lines
// of their own; the head, scripts, styles, navigation (tables of contents), notes and their references
// (EPUB's epub:type, the role attributes of digital publishing) and hidden elements left out.
class HtmlText : public MarkupSink {
public:
    void startElement(const MarkupElement& element) override;
    void endElement(QStringView name) override;
    void characters(QStringView text) override;

    void reserve(qsizetype characters) { flow_.reserve(characters); }
    QString take() { return flow_.take(); }

private:
    TextFlow flow_;
    QString skipName_;
    int skipDepth_ = 0;
    int preDepth_ = 0;
};

// The text of a page: as XML when it looks like XHTML and is well-formed, else with the tolerant reader
// in the charset the page declares. Hostile XML (own entities, deep nesting) is refused, not read the
// tolerant way.
QString htmlPageText(const QByteArray& page, const BookLimits& limits);
