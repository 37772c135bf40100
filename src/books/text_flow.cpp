#include "books/text_flow.h"

#include <memory>

namespace {

enum class Kind : quint8 { Keep, Space, Drop, Break };

Kind classify(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\u00A0':
    case u'\u2007':
    case u'\u202F':
        return Kind::Space;
    case u'\n':
    case u'\r':
    case u'\u2028':
    case u'\u2029':
        return Kind::Break;
    case u'\u00AD':
    case u'\u200B':
    case u'\u200C':
    case u'\u200D':
    case u'\u2060':
    case u'\uFEFF':
    case u'\u007F':
        return Kind::Drop;
    default:
        return c < 0x20 || (c >= 0x80 && c < 0xA0) ? Kind::Drop : Kind::Keep;
    }
}

// Every UTF-16 unit's kind, looked up rather than worked out: a book's every character passes here.
const Kind* kinds() {
    static const auto table = [] {
        auto t = std::make_unique<Kind[]>(0x10000);
        for (int unit = 0; unit < 0x10000; ++unit)
            t[unit] = classify(char16_t(unit));
        return t;
    }();
    return table.get();
}

Kind kindOf(char16_t c) {
    return kinds()[c];
}

} // namespace

void TextFlow::reserve(qsizetype characters) {
    // A hint from a document's size overshoots (its markup, its multi-byte characters); past some tens
    // of megabytes the text may as well grow as it goes.
    text_.reserve(qMin<qsizetype>(characters, 32 * 1024 * 1024));
}

void TextFlow::appendRun(QStringView run) {
    if (!lineOpen_) {
        if (!text_.isEmpty())
            text_.append(QLatin1Char('\n'));
        lineOpen_ = true;
    } else if (pendingSpace_) {
        text_.append(QLatin1Char(' '));
    }
    pendingSpace_ = false;
    text_.append(run);
}

// Runs of characters that are kept go in whole: a book's text passes here once, character by character
// only where it must. onOther deals with the character at i and gives the index after it.
template <class OnRun, class OnOther> static void forEachRun(QStringView text, OnRun onRun, OnOther onOther) {
    const Kind* kind = kinds();
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // A run goes on over single spaces between kept characters, so that it is mostly a whole
        // paragraph rather than a word.
        qsizetype end = i;
        while (end < size) {
            if (kind[units[end]] == Kind::Keep)
                ++end;
            else if (units[end] == u' ' && end > i && end + 1 < size && kind[units[end + 1]] == Kind::Keep)
                end += 2;
            else
                break;
        }
        if (end > i) {
            onRun(text.sliced(i, end - i));
            i = end;
        } else {
            i = onOther(i);
        }
    }
}

void TextFlow::addText(QStringView text) {
    forEachRun(
        text, [this](QStringView run) { appendRun(run); },
        [&](qsizetype i) {
            const Kind kind = kindOf(text[i].unicode());
            if (kind == Kind::Space || kind == Kind::Break)
                pendingSpace_ = true;
            return i + 1;
        });
}

void TextFlow::addLiteral(QStringView text) {
    forEachRun(
        text, [this](QStringView run) { appendRun(run); },
        [&](qsizetype i) {
            switch (kindOf(text[i].unicode())) {
            case Kind::Space:
                if (lineOpen_) {
                    pendingSpace_ = false;
                    text_.append(QLatin1Char(' '));
                }
                break;
            case Kind::Break:
                // CR LF is one break.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                endLine();
                break;
            default:
                break;
            }
            return i + 1;
        });
}

void TextFlow::endLine() {
    pendingSpace_ = false;
    if (!lineOpen_)
        return;
    while (text_.endsWith(QLatin1Char(' ')))
        text_.chop(1);
    lineOpen_ = false;
}

QString TextFlow::take() {
    endLine();
    QString text = std::move(text_);
    text_.clear();
    return text;
}
