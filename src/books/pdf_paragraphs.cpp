#include "books/pdf_paragraphs.h"

#include "books/text_flow.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A running head or foot is a first or last line that comes back on at least this share of the pages
// (counted once the book has enough pages to tell).
constexpr double runningShare = 0.5;
constexpr int runningMinimumPages = 4;

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// What a page's layout looks like: its usual line height and the column's edges.
struct Layout {
    double lineHeight = 0;
    double left = 0;
    double right = 0;
};

Layout layoutOf(const PdfPage& page) {
    std::vector<double> heights, lefts, rights;
    for (const PdfLine& line : page) {
        heights.push_back(line.box.height());
        lefts.push_back(line.box.left());
        rights.push_back(line.box.right());
    }
    return Layout{percentile(heights, 0.5), percentile(lefts, 0.2), percentile(rights, 0.9)};
}

// A line's text with its digits and punctuation dropped: page numbers vanish, running heads that
// carry them compare equal.
QString skeleton(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetter())
            out.append(c.toLower());
    return out;
}

bool isPageNumber(const PdfLine& line) {
    return line.text.size() <= 16 && skeleton(line.text).isEmpty() &&
           std::any_of(line.text.begin(), line.text.end(), [](QChar c) { return c.isDigit(); });
}

// A line of a table of contents: a title, leader dots, a page number.
bool isContentsEntry(const PdfLine& line) {
    static const QRegularExpression entry(QStringLiteral("(?:\\.\\s?){4,}\\s*\\d+\\s*$|…{2,}\\s*\\d+\\s*$"));
    return entry.match(line.text).hasMatch();
}

void dropRunningLines(std::vector<PdfPage>& pages) {
    QHash<QString, int> firsts, lasts;
    for (const PdfPage& page : pages) {
        if (page.size() < 2)
            continue;
        ++firsts[skeleton(page.front().text)];
        ++lasts[skeleton(page.back().text)];
    }
    const bool enough = pages.size() >= size_t(runningMinimumPages);
    const auto running = [&](const QHash<QString, int>& counts, const PdfLine& line) {
        const QString key = skeleton(line.text);
        return isPageNumber(line) ||
               (enough && !key.isEmpty() && counts.value(key) >= runningShare * double(pages.size()));
    };
    for (PdfPage& page : pages) {
        // Either end may hold both a running head and a page number.
        for (int pass = 0; pass < 2 && page.size() > 1; ++pass) {
            if (running(firsts, page.front()))
                page.erase(page.begin());
            if (page.size() > 1 && running(lasts, page.back()))
                page.pop_back();
        }
    }
}

bool differentSize(const PdfLine& a, const PdfLine& b) {
    const double ratio = a.box.height() / std::max(b.box.height(), 0.01);
    return ratio > 1.25 || ratio < 1 / 1.25;
}

// A line ended early when the next line's first word would have fitted after it: the end of a
// paragraph, in justified and ragged text alike.
bool endsEarly(const PdfLine& line, const PdfLine& next, const Layout& layout) {
    const double room = layout.right - line.box.right();
    return room > next.firstWordWidth + 0.8 * layout.lineHeight;
}

bool isIndented(const PdfLine& next, double left, const Layout& layout) {
    return next.box.left() > left + 0.5 * layout.lineHeight;
}

// A word broken at the line's end ("пере-" and "ход").
bool endsHyphenated(const QString& text) {
    const qsizetype last = text.size() - 1;
    const bool hyphen =
        last > 0 && (text[last] == u'-' || text[last] == u'\u00AD' || text[last] == u'\u2010');
    return hyphen && text[last - 1].isLetter();
}

bool startsLower(const PdfLine& line) {
    return !line.text.isEmpty() && line.text[0].isLower();
}

// Whether next starts a new paragraph after line; across a page break (samePage false) there is no
// gap to go by, and the next page's indent counts from its own margin.
bool breaks(const PdfLine& line, const Layout& layout, const PdfLine& next, const Layout& nextLayout,
            bool samePage) {
    if (differentSize(line, next))
        return true;
    if (samePage) {
        const bool newColumn = next.box.top() < line.box.top() - layout.lineHeight / 2;
        if (!newColumn && next.box.top() - line.box.bottom() > 0.7 * layout.lineHeight)
            return true;
        if (isIndented(next, newColumn ? layout.left : line.box.left(), layout))
            return true;
    } else if (isIndented(next, nextLayout.left, nextLayout)) {
        return true;
    }
    if (startsLower(next) || endsHyphenated(line.text))
        return false;
    return endsEarly(line, next, layout);
}

void join(QString& paragraph, const QString& line) {
    if (paragraph.isEmpty()) {
        paragraph = line;
        return;
    }
    // "пере-" + "ход" is one word again; "Северо-" + "Запад" keeps its dash.
    if (endsHyphenated(paragraph) && !line.isEmpty() && line[0].isLetter()) {
        if (line[0].isLower())
            paragraph.chop(1);
        paragraph += line;
        return;
    }
    paragraph += u' ';
    paragraph += line;
}

} // namespace

QString pdfParagraphs(std::vector<PdfPage> pages) {
    dropRunningLines(pages);
    for (PdfPage& page : pages)
        page.erase(std::remove_if(page.begin(), page.end(), isContentsEntry), page.end());
    TextFlow flow;
    QString paragraph;
    const PdfLine* previous = nullptr;
    Layout previousLayout;
    for (const PdfPage& page : pages) {
        const Layout layout = layoutOf(page);
        for (const PdfLine& line : page) {
            if (previous) {
                if (breaks(*previous, previousLayout, line, layout, &line != &page.front())) {
                    flow.addLiteral(paragraph);
                    flow.endLine();
                    paragraph.clear();
                }
            }
            join(paragraph, line.text.trimmed());
            previous = &line;
            previousLayout = layout;
        }
    }
    flow.addLiteral(paragraph);
    return flow.take();
}
