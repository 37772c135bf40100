#pragma once

#include "reading/spoken_text_map.h"

#include <QChar>
#include <QString>
#include <functional>

// How reading cuts a text into chunks and what it makes of each before the voice gets it. Reading aloud
// and saving speech to a file both go through these, so a file says exactly what reading would.

enum class ReadingMode { Sentences, Lines };

// Which command selected the chunk: the speak command (the first chunk) or a bookmark (every later one).
enum class ChunkPath { SpeakCommand, Bookmark };

struct SelectedChunk {
    // 1-based position of the delimiter that ends the chunk; 0 when the chunk runs to the end of the text.
    int n = 0;
    QString text;
    bool delimited() const { return n > 0; }
};

// The text up to and including the next delimiter ("." or the line feed) at offset s or later, or the
// rest of the text when there is none (also when s lies at or beyond the end). Text is anything with
// textLength(), indexOf(QChar, int) and textBetween(int, int) over offsets in which a line break counts
// as CR LF: the text view, or a book held in memory.
template <class Text> SelectedChunk selectChunkAt(const Text& text, int s, ReadingMode mode) {
    const QChar delimiter = mode == ReadingMode::Lines ? QChar(u'\n') : QChar(u'.');
    const int found = text.indexOf(delimiter, s);
    SelectedChunk chunk;
    chunk.n = found >= 0 ? found + 1 : 0;
    chunk.text = text.textBetween(s, chunk.n > 0 ? chunk.n : text.textLength());
    return chunk;
}

// The transformations, in order: a lone "." from a bookmark in sentence mode becomes a space; a "-"
// before a line break joins the word; lower case; in line mode a "." is appended; the dictionary, when
// one is given; last, nothing of the text may act as a speech tag. map, made for the chunk as selected,
// follows each rewriting, so that a spoken word can be found in the view. True when the dictionary made
// more of the chunk than it may (it was cut at its limit).
using ChunkDictionary = std::function<QString(const QString& text, bool& cut, SpokenTextMap& map)>;
bool transformChunk(QString& chunkText, ChunkPath path, ReadingMode mode, bool delimited,
                    const ChunkDictionary& applyDictionary, SpokenTextMap& map);
