#include "books/text_flow.h"

namespace {

enum class Kind { Keep, Space, Drop, Break };

Kind kindOf(char16_t c) {
    if (c >= 0x20 && c < 0x7F)
        return c == u' ' ? Kind::Space : Kind::Keep;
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

void TextFlow::append(QChar c) {
    if (pendingSpace_ && !line_.isEmpty())
        line_.append(QLatin1Char(' '));
    pendingSpace_ = false;
    line_.append(c);
}

void TextFlow::addText(QStringView text) {
    for (const QChar c : text) {
        switch (kindOf(c.unicode())) {
        case Kind::Keep:
            append(c);
            break;
        case Kind::Space:
        case Kind::Break:
            pendingSpace_ = true;
            break;
        case Kind::Drop:
            break;
        }
    }
}

void TextFlow::addLiteral(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (kindOf(c.unicode())) {
        case Kind::Keep:
            append(c);
            break;
        case Kind::Space:
            if (!line_.isEmpty()) {
                pendingSpace_ = false;
                line_.append(QLatin1Char(' '));
            }
            break;
        case Kind::Break:
            // CR LF is one break.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endLine();
            break;
        case Kind::Drop:
            break;
        }
    }
}

void TextFlow::endLine() {
    pendingSpace_ = false;
    qsizetype end = line_.size();
    while (end > 0 && line_[end - 1] == u' ')
        --end;
    if (end == 0) {
        line_.clear();
        return;
    }
    line_.truncate(end);
    if (!text_.isEmpty())
        text_.append(QLatin1Char('\n'));
    text_.append(line_);
    line_.clear();
}

QString TextFlow::take() {
    endLine();
    QString text = std::move(text_);
    text_.clear();
    return text;
}
