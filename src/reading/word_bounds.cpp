#include "reading/word_bounds.h"

#include <algorithm>

namespace {

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

bool IsJoiner(QChar c) {
    return c == u'-' || c == u'\'' || c == u'\u2019' || c == u'\u00AD' || c == u'\u2010' || c == u'\u2011';
}

// Whether the character at i belongs to the word around it.
bool InWord(QStringView text, qsizetype i) {
    if (i < 0 || i >= text.size())
        return false;
    if (IsWordCharacter(text[i]))
        return true;
    return IsJoiner(text[i]) && i > 0 && i + 1 < text.size() && IsWordCharacter(text[i - 1]) &&
           IsWordCharacter(text[i + 1]);
}

} // namespace

std::optional<std::pair<qsizetype, qsizetype>> WholeWords(QStringView text, qsizetype from, qsizetype to) {
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    qsizetype first = from, last = to;
    while (first < last && !InWord(text, first))
        ++first;
    while (last > first && !InWord(text, last - 1))
        --last;
    if (first == last) {
        first = from;
        last = to;
        while (first < last && text[first].isSpace())
            ++first;
        while (last > first && text[last - 1].isSpace())
            --last;
        if (first == last)
            return std::nullopt;
        // A sign beyond the basic plane is two halves.
        if (last < text.size() && text[last - 1].isHighSurrogate() && text[last].isLowSurrogate())
            ++last;
        return std::pair{first, last};
    }
    while (InWord(text, first - 1))
        --first;
    while (InWord(text, last))
        ++last;
    return std::pair{first, last};
}
