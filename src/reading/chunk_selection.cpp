#include "reading/chunk_selection.h"

#include <utility>

void TransformChunk(QString& chunkText, ChunkPath path, ReadingMode mode, bool delimited,
                    const std::function<QString(const QString&)>& applyDictionary) {
    const bool byLines = mode == ReadingMode::Lines;
    if (path == ChunkPath::Bookmark && !byLines && delimited && chunkText == QStringLiteral("."))
        chunkText = QStringLiteral(" ");
    // Joins a word hyphenated across a line break.
    chunkText.remove(QStringLiteral("-\r\n"));
    // In place: a last chunk can be the whole rest of a long text.
    chunkText = std::move(chunkText).toLower();
    if (byLines)
        chunkText += u'.';
    // A backslash in the document would let its text act as a speech tag: a "\mrk=2\" there would end
    // the reading, a "\mrk=1\" start a second chain.
    chunkText.replace(u'\\', u' ');
    if (applyDictionary)
        chunkText = applyDictionary(chunkText);
}
