#include "export/chunk_feed.h"

#include <QCryptographicHash>

namespace {
// Changes whenever what a cached chunk holds would change for the same segments.
const QByteArray kCacheFormat = QByteArrayLiteral("vocalibrum-chunk-2 s16 mono, groups of 16");
} // namespace

ChunkFeed::ChunkFeed(const ExportJob& job)
    : job_(job) {}

QByteArray ChunkFeed::KeyFor(const QByteArray& previous, const QList<EngineSegment>& segments) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(kCacheFormat);
    hash.addData(previous);
    hash.addData(SpeakFrame(0, segments));
    return hash.result().toHex();
}

QString ChunkFeed::CaptionFor(const QString& chunkText) {
    QString caption = chunkText;
    caption.remove(QStringLiteral("-\r\n"));
    return caption.simplified();
}

ExportChunk ChunkFeed::Next() {
    ExportChunk chunk;
    chunk.index = index_;
    chunk.start = s_;
    SelectedChunk selected = SelectChunkAt(job_.text, s_, job_.mode);
    chunk.end = selected.delimited() ? selected.n : job_.text.TextLength();
    chunk.caption = CaptionFor(selected.text);
    QString text = std::move(selected.text);
    SpokenTextMap map(text.size());
    if (TransformChunk(text, index_ == 0 ? ChunkPath::SpeakCommand : ChunkPath::Bookmark, job_.mode,
                       selected.delimited(), job_.applyDictionary, map))
        dictionaryCut_ = true;
    SpeakingVoice voice = job_.voice;
    chunk.segments = RequestSegments(job_.speedTag + job_.pitchTag + text, voice);
    if (index_ % GroupSize == 0)
        previousKey_.clear();
    chunk.key = KeyFor(previousKey_, chunk.segments);
    previousKey_ = chunk.key;
    ++index_;
    if (selected.delimited())
        s_ = selected.n;
    else
        atEnd_ = true;
    return chunk;
}
