#pragma once

#include <QStringView>
#include <optional>
#include <utility>

// The whole words of text that its characters [from, to) touch, without what is not part of a word at
// either end: a word's start at from reaches back to the word's beginning, a range that ends in a space
// or a comma loses them. Letters, digits and marks make words; a hyphen or an apostrophe between two
// of them joins them into one. A range with none of them keeps what is not a space (a sign that is
// spoken); nullopt when it holds nothing but spaces.
std::optional<std::pair<qsizetype, qsizetype>> wholeWords(QStringView text, qsizetype from, qsizetype to);
