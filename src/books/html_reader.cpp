#include "books/html_reader.h"

#include "books/html_text.h"

bool HtmlReader::recognises(const BookFile& file) const {
    for (const char* suffix : {".html", ".htm", ".xhtml", ".xht", ".shtml"})
        if (file.nameEndsWith(suffix))
            return true;
    if (file.zip)
        return false;
    const QByteArray head = file.head().toLower();
    if (head.startsWith("<!doctype html") || head.startsWith("<html"))
        return true;
    // An XHTML page opens with its prolog, and perhaps comments, before the root element.
    return head.startsWith("<?xml") && (head.contains("<!doctype html") || head.contains("<html"));
}

QString HtmlReader::read(const QByteArray& bytes, const BookLimits& limits) const {
    return htmlPageText(bytes, limits);
}
