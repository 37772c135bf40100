#pragma once

#include "export/export_job.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One chunk as the export handles it.
struct ExportChunk {
    int index = 0;
    // Offsets of the chunk in the book's text.
    int start = 0;
    int end = 0;
    // What the engine gets: exactly what reading would send for this chunk, less its bookmark.
    QList<EngineSegment> segments;
    // Names the chunk's speech in the cache: its text and voice settings, with its group's before it.
    QByteArray key;
    // The chunk as the reader sees it in the view, on one line: the subtitle's text.
    QString caption;
};

// Walks the book from its start chunk by chunk as reading does: the first chunk as the speak command
// selects it, every later one as a bookmark does, each transformed and wrapped in the speed and pitch
// tags. Nothing is kept of the chunks handed out, so memory does not grow with the book.
class ChunkFeed {
public:
    explicit ChunkFeed(const ExportJob& job);

    bool atEnd() const { return atEnd_; }
    ExportChunk next();
    // Offset in the text where the next chunk starts, and its index.
    int position() const { return s_; }
    int nextIndex() const { return index_; }
    // Whether the dictionary made more of some chunk than it may (the chunk was cut at its limit).
    bool dictionaryCut() const { return dictionaryCut_; }

    // Chunks are spoken in groups of this many, each group by a fresh copy of the engine: what a chunk
    // sounds like depends on the chunks before it in its group, and on nothing else.
    static constexpr int GroupSize = 16;
    // The cache key of a chunk: its engine segments and those of the chunks before it in its group
    // (previous is the key of the one just before it, empty for the first).
    static QByteArray keyFor(const QByteArray& previous, const QList<EngineSegment>& segments);
    // A chunk's subtitle: hyphenated words joined, white space and line breaks made single spaces.
    static QString captionFor(const QString& chunkText);

private:
    const ExportJob& job_;
    int s_ = 0;
    int index_ = 0;
    bool atEnd_ = false;
    bool dictionaryCut_ = false;
    QByteArray previousKey_;
};
