#include "reading/chunk_selection.h"

#include "reading/agent/inline_tags.h"

#include <utility>
#include <vector>

namespace {

// Joins a word hyphenated across a line break.
void removeHyphenatedBreaks(QString& text, SpokenTextMap& map) {
    static const QString joint = QStringLiteral("-\r\n");
    std::vector<SpokenTextMap::Edit> edits;
    for (qsizetype at = text.indexOf(joint); at >= 0; at = text.indexOf(joint, at + joint.size()))
        edits.push_back({at, joint.size(), 0});
    if (edits.empty())
        return;
    text.remove(joint);
    map.apply(edits);
}

void lowerCase(QString& text, SpokenTextMap& map) {
    // The one character whose lower case is longer: capital I with a dot, which becomes i and a dot.
    constexpr QChar longer(0x0130);
    std::vector<SpokenTextMap::Edit> edits;
    for (qsizetype at = text.indexOf(longer); at >= 0; at = text.indexOf(longer, at + 1))
        edits.push_back({at, 1, 2});
    const qsizetype expected = text.size() + qsizetype(edits.size());
    // In place: a last chunk can be the whole rest of a long text.
    text = std::move(text).toLower();
    if (text.size() != expected)
        edits = {{0, map.length(), text.size()}};
    map.apply(edits);
}

} // namespace

bool transformChunk(QString& chunkText, ChunkPath path, ReadingMode mode, bool delimited,
                    const ChunkDictionary& applyDictionary, SpokenTextMap& map) {
    const bool byLines = mode == ReadingMode::Lines;
    if (path == ChunkPath::Bookmark && !byLines && delimited && chunkText == QStringLiteral("."))
        chunkText = QStringLiteral(" ");
    removeHyphenatedBreaks(chunkText, map);
    lowerCase(chunkText, map);
    if (byLines) {
        map.apply({chunkText.size(), 0, 1});
        chunkText += u'.';
    }
    bool cut = false;
    if (applyDictionary)
        chunkText = applyDictionary(chunkText, cut, map);
    // Last, so that neither the document nor the dictionary can make a speech tag: a "\mrk=2\" would end
    // the reading, a "\mrk=1\" start a second chain.
    chunkText = withoutSpeechTags(std::move(chunkText));
    return cut;
}
