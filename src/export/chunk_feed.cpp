/*
 * Each call of next() selects a chunk at s_, transforms it into engine segments, chains its cache
 * key to the key before it and moves s_ on, so chunks come out only in order.
 */
#include "export/chunk_feed.h"

#include <QCryptographicHash>

namespace {
// Changes whenever what a cached chunk holds would change for the same segments.
const QByteArray kCacheFormat = QByteArrayLiteral("vocalibrum-chunk-2 s16 mono, groups of 16");
} // namespace

ChunkFeed::ChunkFeed(const ExportJob& job)
    : job_(job) {}

QByteArray ChunkFeed::keyFor(const QByteArray& previous, const QList<EngineSegment>& segments) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(kCacheFormat);
    hash.addData(previous);
    // The first argument is the same for all chunks, so the chunk's index stays out of the key.
    hash.addData(speakFrame(0, segments));
    return hash.result().toHex();
}

QString ChunkFeed::captionFor(const QString& chunkText) {
    QString caption = chunkText;
    caption.remove(QStringLiteral("-\r\n"));
    return caption.simplified();
}

ExportChunk ChunkFeed::next() {
    ExportChunk chunk;
    chunk.index = index_;
    chunk.start = s_;
    SelectedChunk selected = selectChunkAt(job_.text, s_, job_.mode);
    chunk.end = selected.delimited() ? selected.n : job_.text.textLength();
    chunk.caption = captionFor(selected.text);
    QString text = std::move(selected.text);
    SpokenTextMap map(text.size());
    if (transformChunk(text, index_ == 0 ? ChunkPath::SpeakCommand : ChunkPath::Bookmark, job_.mode,
                       selected.delimited(), job_.applyDictionary, map))
        dictionaryCut_ = true;
    SpeakingVoice voice = job_.voice;
    chunk.segments = requestSegments(job_.speedTag + job_.pitchTag + text, voice);
    // Chunks 0 to 15 chain their keys; chunk 16 starts again from an empty one, so a changed chunk
    // 3 gives new keys to 3 to 15 and leaves 16 alone.
    if (index_ % GroupSize == 0)
        previousKey_.clear();
    chunk.key = keyFor(previousKey_, chunk.segments);
    previousKey_ = chunk.key;
    ++index_;
    if (selected.delimited())
        s_ = selected.n;
    else
        atEnd_ = true;
    return chunk;
}
