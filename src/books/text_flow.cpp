#include "books/text_flow.h"

namespace {

enum class Kind { Keep, Space, Drop, Break };

Kind kindOf(char16_t c) {
    if (c > 0x20 && c < 0x7F)
        return Kind::Keep;
    if (c >= 0x0400 && c < 0x2000) // Cyrillic and the other alphabets
        return Kind::Keep;
    if (c == u' ')
        return Kind::Space;
    switch (c) {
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

} // namespace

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
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        qsizetype end = i;
        while (end < size && kindOf(text[end].unicode()) == Kind::Keep)
            ++end;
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
