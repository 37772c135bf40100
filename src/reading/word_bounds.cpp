/*
 * Fits a character range to whole words. The range is brought into the text, shrunk until both
 * ends lie in a word, then grown outwards to the ends of those words. A range without a word takes
 * a separate path that only trims spaces.
 */
#include "reading/word_bounds.h"

#include <algorithm>

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

bool isJoiner(QChar c) {
    return c == u'-' || c == u'\'' || c == u'\u2019' || c == u'\u00AD' || c == u'\u2010' || c == u'\u2011';
}

// Whether the character at i belongs to the word around it.
bool inWord(QStringView text, qsizetype i) {
    if (i < 0 || i >= text.size())
        return false;
    if (isWordCharacter(text[i]))
        return true;
    return isJoiner(text[i]) && i > 0 && i + 1 < text.size() && isWordCharacter(text[i - 1]) &&
           isWordCharacter(text[i + 1]);
}

} // namespace

std::optional<std::pair<qsizetype, qsizetype>> wholeWords(QStringView text, qsizetype from, qsizetype to) {
    from = std::clamp<qsizetype>(from, 0, text.size());
    // Bounded by the adjusted from, so a reversed range becomes empty and ends as nullopt.
    to = std::clamp<qsizetype>(to, from, text.size());
    qsizetype first = from, last = to;
    while (first < last && !inWord(text, first))
        ++first;
    while (last > first && !inWord(text, last - 1))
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
    // inWord is false at -1 and at size(), which stops both loops at the text's edges. In "one
    // two" the range [1, 2) grows to [0, 3).
    while (inWord(text, first - 1))
        --first;
    while (inWord(text, last))
        ++last;
    return std::pair{first, last};
}
