/*
 * Finds places to cut in one pass over the bytes, then builds the pieces from the offsets found.
 * The scanner keeps the nesting depth and the names open below the container, and at each element
 * inside the container decides whether a cut belongs before it. It records the offset of each cut
 * with a copy of the open names; cutXmlIntoPieces() copies the ranges between the offsets and adds
 * the closing and reopening tags around them. A result of nothing means that the document has to
 * be read whole.
 */
#include "books/xml_pieces.h"

#include <algorithm>

namespace {

bool endsName(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// Used for comparing only. Names that are written back into pieces keep their prefix, or the added
// tags would not match the document's own.
QByteArrayView localPart(QByteArrayView name) {
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// Offset just past what, searched from start; -1 when it never comes.
qsizetype past(QByteArrayView text, QByteArrayView what, qsizetype start) {
    const qsizetype found = text.indexOf(what, start);
    return found < 0 ? -1 : found + what.size();
}

struct Cut {
    qsizetype offset;
    std::vector<QByteArray> open; // elements open below the container, outermost first
};

// Copies, not views, of what the pieces need: both start tags with their attributes, for
// reopening, and both names, for closing. The cuts are in ascending order of offset.
struct Scan {
    QByteArray rootTag;
    QByteArray containerTag;
    QByteArray rootName;
    QByteArray containerName;
    std::vector<Cut> cuts;
};

// Holds views of the text and a reference to the list of names, so both have to outlive it. Good
// for one run(), which moves the result out.
class Scanner {
public:
    Scanner(QByteArrayView text, QByteArrayView container, const std::vector<QByteArrayView>& at,
            QByteArrayView within, int pieces)
        : text_(text)
        , container_(container)
        , at_(at)
        , within_(within)
        , pieces_(pieces) {}

    std::optional<Scan> run() {
        qsizetype at = 0;
        while ((at = text_.indexOf('<', at)) >= 0) {
            at = markup(at);
            if (at < 0)
                return std::nullopt;
        }
        if (result_.cuts.empty())
            return std::nullopt;
        return std::move(result_);
    }

private:
    // Past the markup at at; -1 when the scan cannot go on.
    qsizetype markup(qsizetype at) {
        const QByteArrayView rest = text_.sliced(at);
        if (rest.startsWith("<!--"))
            return past(text_, "-->", at + 4);
        if (rest.startsWith("<![CDATA["))
            return past(text_, "]]>", at + 9);
        if (rest.startsWith("<?"))
            return past(text_, "?>", at + 2);
        if (rest.startsWith("<!")) {
            const qsizetype end = text_.indexOf('>', at);
            // A "[" before the first ">" means an internal subset, which gives up the whole cut; a
            // plain "<!DOCTYPE x>" is passed over.
            const qsizetype subset = text_.indexOf('[', at);
            return end < 0 || (subset >= 0 && subset < end) ? -1 : end + 1;
        }
        if (rest.startsWith("</")) {
            // Lowered first, so that 1 means only the root is still open: the tag just met closed
            // the container. Deeper end tags take the innermost name off open_.
            --depth_;
            if (inContainer_) {
                if (depth_ == 1) {
                    inContainer_ = false;
                    // A later element with the container's name is not entered, so it falls whole
                    // into the last piece with everything else after the last cut.
                    containerDone_ = true;
                } else if (!open_.empty()) {
                    open_.pop_back();
                }
            }
            return past(text_, ">", at + 2);
        }
        return startTag(at);
    }

    qsizetype startTag(qsizetype at) {
        qsizetype nameEnd = at + 1;
        while (nameEnd < text_.size() && !endsName(text_[nameEnd]))
            ++nameEnd;
        const QByteArrayView name = text_.sliced(at + 1, nameEnd - at - 1);
        // The tag's end, past quoted values that may hold '>'.
        qsizetype end = nameEnd;
        // Holds the quote character that opened the value, or 0 outside one. Only the same
        // character closes it, so neither the ">" nor the apostrophe in title="it's > 1" ends
        // anything.
        char quote = 0;
        while (end < text_.size() && (quote || text_[end] != '>')) {
            if (quote ? text_[end] == quote : (text_[end] == '"' || text_[end] == '\''))
                quote = quote ? 0 : text_[end];
            ++end;
        }
        if (end >= text_.size() || name.isEmpty())
            return -1;
        // An empty element has no end tag to come, so it must not raise depth_ or enter open_.
        const bool empty = text_[end - 1] == '/';
        const QByteArrayView tag = text_.sliced(at, end + 1 - at);
        if (depth_ == 0) {
            result_.rootTag = tag.toByteArray();
            result_.rootName = name.toByteArray();
        } else if (depth_ == 1 && !containerDone_ && !inContainer_ && !empty &&
                   localPart(name) == container_) {
            inContainer_ = true;
            result_.containerTag = tag.toByteArray();
            result_.containerName = name.toByteArray();
        } else if (inContainer_) {
            // Considered before its own name is pushed, so open_ holds just its ancestors: the cut
            // falls before the element, which then opens in the next piece.
            consider(at, name);
            if (!empty)
                open_.push_back(name);
        }
        if (!empty)
            ++depth_;
        return end + 1;
    }

    // A cut before this element when it is the first place past the next share of the document.
    void consider(qsizetype at, QByteArrayView name) {
        // With 1000 bytes and 4 pieces the shares end at 250, 500 and 750. If the first fitting
        // element starts at 600, it is cut there, and the next fitting one is cut at once, since
        // 500 is already behind. There are at most pieces_ - 1 cuts, but there may be fewer.
        const qsizetype share = text_.size() * qsizetype(result_.cuts.size() + 1) / pieces_;
        if (at < share || int(result_.cuts.size()) + 1 >= pieces_)
            return;
        const QByteArrayView local = localPart(name);
        if (std::find(at_.begin(), at_.end(), local) == at_.end())
            return;
        // An ancestor of another name rules the place out; directly below the container open_ is
        // empty and nothing does.
        for (const QByteArrayView ancestor : open_)
            if (localPart(ancestor) != within_)
                return;
        Cut cut{at, {}};
        for (const QByteArrayView ancestor : open_)
            cut.open.push_back(ancestor.toByteArray());
        result_.cuts.push_back(std::move(cut));
    }

    QByteArrayView text_;
    QByteArrayView container_;
    const std::vector<QByteArrayView>& at_;
    QByteArrayView within_;
    int pieces_;
    int depth_ = 0;
    bool inContainer_ = false;
    bool containerDone_ = false;
    std::vector<QByteArrayView> open_;
    Scan result_;
};

} // namespace

std::optional<std::vector<QByteArray>> cutXmlIntoPieces(const QByteArray& document, QByteArrayView container,
                                                        const std::vector<QByteArrayView>& at,
                                                        QByteArrayView within, int pieces) {
    // The scan compares single bytes, so UTF-16 is turned away by its byte order mark or by a zero
    // byte beside the first "<". The length is given for the latter because a plain literal would
    // end at the zero. Fewer than two pieces leave nothing to cut, and this also keeps the
    // division by pieces_ sound.
    if (pieces < 2 || document.startsWith("\xFF\xFE") || document.startsWith("\xFE\xFF") ||
        document.startsWith(QByteArrayView("<\0", 2)) || document.startsWith(QByteArrayView("\0<", 2)))
        return std::nullopt;
    const auto found = Scanner(document, container, at, within, pieces).run();
    if (!found)
        return std::nullopt;
    std::vector<QByteArray> result;
    qsizetype start = 0;
    // Points into found, which stays unchanged through the loop; null for the first piece, which
    // has the real start tags.
    const std::vector<QByteArray>* reopen = nullptr;
    // One round more than there are cuts, for the piece from the last cut to the end.
    for (size_t i = 0; i <= found->cuts.size(); ++i) {
        const bool last = i == found->cuts.size();
        const qsizetype end = last ? document.size() : found->cuts[i].offset;
        QByteArray piece;
        piece.reserve(end - start + 1024);
        // For a cut with one section open, the piece before gets "</section></body></FictionBook>"
        // at its end, and this one starts with the root's and body's full tags and then
        // "<section>". Reopened ancestors carry no attributes.
        if (reopen) {
            piece += found->rootTag + found->containerTag;
            for (const QByteArray& name : *reopen)
                piece += "<" + name + ">";
        }
        piece += QByteArrayView(document).sliced(start, end - start);
        if (!last) {
            const std::vector<QByteArray>& open = found->cuts[i].open;
            // Innermost first, the reverse of the order in which they were opened.
            for (auto name = open.rbegin(); name != open.rend(); ++name)
                piece += "</" + *name + ">";
            piece += "</" + found->containerName + "></" + found->rootName + ">";
            reopen = &open;
        }
        result.push_back(std::move(piece));
        start = end;
    }
    return result;
}
