#include "reading/chunk_selection.h"

#include "reading/agent/inline_tags.h"

#include <utility>

bool TransformChunk(QString& chunkText, ChunkPath path, ReadingMode mode, bool delimited,
                    const ChunkDictionary& applyDictionary) {
    const bool byLines = mode == ReadingMode::Lines;
    if (path == ChunkPath::Bookmark && !byLines && delimited && chunkText == QStringLiteral("."))
        chunkText = QStringLiteral(" ");
    // Joins a word hyphenated across a line break.
    chunkText.remove(QStringLiteral("-\r\n"));
    // In place: a last chunk can be the whole rest of a long text.
    chunkText = std::move(chunkText).toLower();
    if (byLines)
        chunkText += u'.';
    bool cut = false;
    if (applyDictionary)
        chunkText = applyDictionary(chunkText, cut);
    // Last, so that neither the document nor the dictionary can make a speech tag: a "\mrk=2\" would end
    // the reading, a "\mrk=1\" start a second chain.
    chunkText = WithoutSpeechTags(std::move(chunkText));
    return cut;
}
