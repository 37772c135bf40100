#pragma once

#include <QString>

class PronunciationDictionary;

// Fills the dictionary to its limit (32767 entries) with words of Cyrillic letters, 4 to 12 long, as a
// large hand-made dictionary holds, and among them, spread over the list, each word of text once, so that
// it really rewrites a chunk made of those words.
void fillFullDictionary(PronunciationDictionary& dictionary, const QString& text);
