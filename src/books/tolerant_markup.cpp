/*
 * Walks the text once from left to right and turns it into calls on the sink: text goes to
 * characters(), tags to startElement() and endElement(). The loop in run() looks for the next "<",
 * sends the text before it, and lets readMarkup() consume one piece of markup and leave at_ just
 * behind it. All the reading methods share that one position, so each has to move it forward or
 * the loop would not finish. Start and end tags are not matched with each other: the sink gets
 * them as they come and has to cope with strays.
 */
#include "books/tolerant_markup.h"

#include "books/html_entities.h"
#include "books/markup_sink.h"

namespace {

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Elements whose content is raw text up to their end tag.
bool holdsRawText(QStringView name) {
    return name == u"script" || name == u"style" || name == u"textarea" || name == u"title" ||
           name == u"xmp" || name == u"iframe" || name == u"noembed" || name == u"noframes";
}

// Elements that never have content or an end tag.
bool isVoid(QStringView name) {
    static const char16_t* const names[] = {u"area",  u"base",   u"br",    u"col",  u"embed",
                                            u"hr",    u"img",    u"input", u"link", u"meta",
                                            u"param", u"source", u"track", u"wbr"};
    for (const char16_t* candidate : names)
        if (name == QStringView(candidate))
            return true;
    return false;
}

class Reader {
public:
    Reader(QStringView text, MarkupSink& sink, TolerantDialect dialect)
        : text_(text)
        , sink_(sink)
        , html_(dialect == TolerantDialect::Html) {}

    void run() {
        // textStart stays put while a "<" turns out to be plain text, so "1 < 2 <b>" sends "1 < 2
        // " in one call: the "<" at 2 is stepped over, and the one at 6 ends the text.
        qsizetype textStart = 0;
        while (at_ < text_.size()) {
            const qsizetype open = text_.indexOf(u'<', at_);
            if (open < 0)
                break;
            at_ = open;
            if (!markupAhead()) {
                ++at_;
                continue;
            }
            emitText(textStart, open);
            readMarkup();
            textStart = at_;
        }
        emitText(textStart, text_.size());
    }

private:
    // A "<" opens markup only when a letter, "/", "!" or "?" follows directly; before a space or a
    // digit, or as the last character, it is text.
    bool markupAhead() const {
        if (at_ + 1 >= text_.size())
            return false;
        const QChar next = text_[at_ + 1];
        return isLetter(next) || next == u'/' || next == u'!' || next == u'?';
    }

    void emitText(qsizetype from, qsizetype to) {
        if (to > from)
            sink_.characters(decodeEntities(text_.sliced(from, to - from)));
    }

    // Moves past the first occurrence of what from at_, or to the end.
    void skipPast(QStringView what) {
        const qsizetype found = text_.indexOf(what, at_);
        at_ = found < 0 ? text_.size() : found + what.size();
    }

    void readMarkup() {
        const QStringView rest = text_.sliced(at_);
        // The order of the tests matters: comments and CDATA also start with "<!", and the shorter
        // test would end them at the first ">" inside them.
        if (rest.startsWith(u"<!--")) {
            at_ += 4;
            skipPast(u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            at_ += 9;
            const qsizetype end = text_.indexOf(u"]]>", at_);
            const qsizetype stop = end < 0 ? text_.size() : end;
            // CDATA goes to the sink undecoded, so "&amp;" in it stays five characters.
            sink_.characters(text_.sliced(at_, stop - at_));
            at_ = end < 0 ? stop : end + 3;
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            skipPast(u">");
        } else if (rest.startsWith(u"</")) {
            at_ += 2;
            const QString name = localName(readName());
            skipPast(u">");
            // The name is empty for "</>" or "</ p>"; such a tag is passed over without a call.
            if (!name.isEmpty())
                sink_.endElement(name);
        } else {
            ++at_;
            readStartTag();
        }
    }

    static QString localName(QString name) {
        if (const qsizetype colon = name.lastIndexOf(u':'); colon >= 0)
            name.remove(0, colon + 1);
        return name;
    }

    // A tag or attribute name as written (lower-cased for HTML).
    QString readName() {
        // May return an empty name without moving, when at_ is already on a delimiter; callers
        // that loop have to check for that.
        const qsizetype start = at_;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != u'>' && text_[at_] != u'/' &&
               text_[at_] != u'=')
            ++at_;
        QString name = text_.sliced(start, at_ - start).toString();
        return html_ ? name.toLower() : name;
    }

    void skipSpaces() {
        while (at_ < text_.size() && isSpace(text_[at_]))
            ++at_;
    }

    void readStartTag() {
        // Only the element's name loses its prefix; attribute names keep theirs, so "l:href"
        // reaches the sink whole.
        const QString name = localName(readName());
        MarkupElement::Attributes attributes;
        bool selfClosing = false;
        while (at_ < text_.size()) {
            skipSpaces();
            if (at_ >= text_.size())
                break;
            const QChar c = text_[at_];
            if (c == u'>') {
                ++at_;
                break;
            }
            // A "/" ends the tag only together with the ">" right after it; elsewhere between
            // attributes it is skipped.
            if (c == u'/') {
                ++at_;
                if (at_ < text_.size() && text_[at_] == u'>') {
                    selfClosing = true;
                    ++at_;
                    break;
                }
                continue;
            }
            const qsizetype before = at_;
            QString attributeName = readName();
            // Spaces, ">" and "/" are dealt with above, so only "=" can stop readName() at once.
            // Without the step the loop would stay here for good.
            if (at_ == before) {
                ++at_; // a stray "="
                continue;
            }
            skipSpaces();
            // An attribute without "=" keeps an empty value, as in "<option selected>".
            QString value;
            if (at_ < text_.size() && text_[at_] == u'=') {
                ++at_;
                skipSpaces();
                value = readValue();
            }
            attributes.emplace_back(std::move(attributeName), std::move(value));
        }
        sink_.startElement(MarkupElement(name, attributes));
        // A void element gets its end at once, so the sink sees a matched pair for "<br>" as for
        // "<br/>". A self-closed "<script/>" returns here too, before any raw text is looked for.
        if (selfClosing || (html_ && isVoid(name))) {
            sink_.endElement(name);
            return;
        }
        if (html_ && holdsRawText(name))
            readRawText(name);
    }

    QString readValue() {
        if (at_ >= text_.size())
            return {};
        const QChar quote = text_[at_];
        qsizetype start = at_;
        qsizetype end;
        if (quote == u'"' || quote == u'\'') {
            start = at_ + 1;
            end = text_.indexOf(quote, start);
            // Without a closing quote the value takes the rest of the text; end is then the text's
            // size, and qMin keeps at_ from passing it.
            if (end < 0)
                end = text_.size();
            at_ = qMin(end + 1, text_.size());
        } else {
            // A "/" belongs to an unquoted value, so href=a/b is read whole, and in "<a href=x/>"
            // the value is "x/" and the tag is not self-closed.
            while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != u'>')
                ++at_;
            end = at_;
        }
        return decodeEntities(text_.sliced(start, end - start));
    }

    // Everything up to "</name" (in any letter case) is the element's text.
    void readRawText(const QString& name) {
        const QString endTag = QStringLiteral("</") + name;
        const qsizetype end = text_.indexOf(endTag, at_, Qt::CaseInsensitive);
        const qsizetype stop = end < 0 ? text_.size() : end;
        const QStringView raw = text_.sliced(at_, stop - at_);
        // These two hold text in which entities count, unlike scripts and styles: "A &amp; B" in a
        // title arrives as "A & B".
        if (name == u"textarea" || name == u"title")
            sink_.characters(decodeEntities(raw));
        else
            sink_.characters(raw);
        at_ = stop;
        if (end >= 0)
            skipPast(u">");
        // Sent even when the end tag never comes, so an element opened by readStartTag() is closed
        // here in either case.
        sink_.endElement(name);
    }

    QStringView text_;
    MarkupSink& sink_;
    bool html_;
    qsizetype at_ = 0;
};

} // namespace

void readTolerantMarkup(QStringView text, MarkupSink& sink, TolerantDialect dialect) {
    Reader(text, sink, dialect).run();
}
