#include "reading/reading_chain.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "reading/agent/agent.h"
#include "reading/word_bounds.h"

#include <algorithm>
#include <utility>

namespace {

// View text beyond a spoken word looked at to find where the word begins and ends.
constexpr int kWordContext = 64;

// Where a piece from `from` may end, at most PieceLength on and never beyond end: after the last line
// break in reach that does not join a hyphenated word, else after the last space, else anywhere but
// inside a line break, a hyphen's join or a surrogate pair.
int pieceCut(const TextView& view, int from, int end) {
    const int limit = qMin(end, from + ReadingChain::PieceLength);
    if (limit == end)
        return end;
    const QString text = view.textBetween(from, limit + 1);
    const int reach = limit - from;
    for (int i = reach; i >= 2; --i) {
        if (text.at(i - 1) == u'\n' && text.at(i - 2) == u'\r' && (i < 3 || text.at(i - 3) != u'-'))
            return from + i;
    }
    for (int i = reach; i >= 1; --i) {
        if (text.at(i - 1) == u' ' || text.at(i - 1) == u'\t')
            return from + i;
    }
    const auto splits = [&text](int cut) {
        const QChar before = text.at(cut - 1);
        const QChar after = cut < text.size() ? text.at(cut) : QChar();
        return (before == u'\r' && after == u'\n') || (before == u'-' && after == u'\r') ||
               before.isHighSurrogate();
    };
    int cut = reach;
    while (cut > 1 && splits(cut))
        --cut;
    return from + cut;
}

// Pieces kept for onWord: those with the agent, at most two queued and one playing.
constexpr std::size_t keptPieces = 4;

} // namespace

ReadingChain::ReadingChain(TextView& view, Wiring wiring, QObject* parent)
    : QObject(parent)
    , RTB1(view)
    , wiring_(std::move(wiring)) {
    searchTimer_.setInterval(0);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { searchOn(searchedTo_ + SearchSlice); });
}

void ReadingChain::setCharacter(AgentCharacter* character) {
    if (AgentChar) {
        disconnect(AgentChar, &AgentCharacter::speechFailed, this, &ReadingChain::onSpeechFailed);
        disconnect(AgentChar, &AgentCharacter::word, this, &ReadingChain::onWord);
    }
    AgentChar = character;
    if (AgentChar) {
        connect(AgentChar, &AgentCharacter::speechFailed, this, &ReadingChain::onSpeechFailed);
        connect(AgentChar, &AgentCharacter::word, this, &ReadingChain::onWord);
    }
}

bool ReadingChain::lineMode() const {
    return wiring_.lineMode && wiring_.lineMode();
}

ReadingMode ReadingChain::mode() const {
    return lineMode() ? ReadingMode::Lines : ReadingMode::Sentences;
}

QChar ReadingChain::delimiter() const {
    return lineMode() ? QChar(u'\n') : QChar(u'.');
}

void ReadingChain::tell(const QString& text) {
    if (wiring_.tell)
        wiring_.tell(text);
}

void ReadingChain::selectChunk() {
    const int s = RTB1.SelStart();
    delimiter_ = delimiter();
    chunkStart_ = searchedTo_ = s;
    endKnown_ = false;
    n = 0;
    chunkDelimited_ = false;
    searchTimer_.stop();
    searchOn(s + SearchSlice);
    piecesLeft_ = false;
    if (endKnown_ && chunkEnd_ - s <= PieceLength) {
        ChunkText = n > 0 ? RTB1.SelText() : RTB1.textBetween(s, chunkEnd_);
        return;
    }
    // Taken piece by piece as it is spoken.
    pieceFrom_ = s;
    piecesLeft_ = true;
    ChunkText.clear();
    if (!endKnown_ && reading_)
        searchTimer_.start();
}

void ReadingChain::searchOn(int until) {
    const int length = RTB1.textLength();
    until = qMin(until, length);
    while (!endKnown_ && searchedTo_ < until) {
        const int to = qMin(until, searchedTo_ + SearchSlice);
        const int found = RTB1.indexOf(delimiter_, searchedTo_, to);
        if (found >= 0) {
            endChunk(found + 1);
            return;
        }
        searchedTo_ = to;
    }
    if (!endKnown_ && searchedTo_ >= length)
        endChunk(0);
}

void ReadingChain::endChunk(int delimiterEnd) {
    searchTimer_.stop();
    endKnown_ = true;
    n = delimiterEnd;
    chunkDelimited_ = n > 0;
    chunkEnd_ = n > 0 ? n : RTB1.textLength();
    if (n == 0)
        Mark = LastChunkMark;
    // Found later, the chunk is selected unless the user has put the caret elsewhere meanwhile.
    else if (RTB1.SelStart() == chunkStart_)
        RTB1.setSelLength(n - chunkStart_);
}

void ReadingChain::transformPiece(QString& text, SpokenTextMap& map, bool last) {
    // A piece is never the lone "." that a bookmark speaks as a space.
    const ReadingMode pieceMode = last ? mode() : ReadingMode::Sentences;
    // Once a reading: every chunk of it may hit the dictionary's limit.
    if (transformChunk(text, ChunkPath::SpeakCommand, pieceMode, false, wiring_.applyDictionary, map) &&
        !toldDictionaryCut_) {
        toldDictionaryCut_ = true;
        tell(DictionaryCutNotice);
    }
}

void ReadingChain::transform(ChunkPath path) {
    if (piecesLeft_)
        return; // each piece is transformed as it is taken
    chunkMap_ = SpokenTextMap(ChunkText.size());
    // Once a reading: every chunk of it may hit the dictionary's limit.
    if (transformChunk(ChunkText, path, mode(), chunkDelimited_, wiring_.applyDictionary, chunkMap_) &&
        !toldDictionaryCut_) {
        toldDictionaryCut_ = true;
        tell(DictionaryCutNotice);
    }
}

QString ReadingChain::takePiece(bool* last, SpokenTextMap* map, int* start) {
    // Cut within what has been searched; one character more tells a piece that ends the chunk.
    searchOn(pieceFrom_ + PieceLength + 1);
    const int cut = pieceCut(RTB1, pieceFrom_, endKnown_ ? chunkEnd_ : searchedTo_);
    QString piece = RTB1.textBetween(pieceFrom_, cut);
    *start = pieceFrom_;
    pieceFrom_ = cut;
    *last = endKnown_ && cut >= chunkEnd_;
    piecesLeft_ = !*last;
    *map = SpokenTextMap(piece.size());
    transformPiece(piece, *map, *last);
    return piece;
}

void ReadingChain::speak(const QString& text, const QString& mark, int viewStart, int viewEnd,
                         SpokenTextMap map) {
    const QString speed = wiring_.speedTag ? wiring_.speedTag() : QStringLiteral("\\Spd=70\\");
    const QString pitch = wiring_.pitchTag ? wiring_.pitchTag() : QStringLiteral("\\Pit=80\\");
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    request_ = AgentChar->Speak(speed + pitch + text + mark);
    spoken_.push_back(
        Spoken{request_, viewStart, viewEnd, speed.size() + pitch.size(), text, std::move(map)});
    while (spoken_.size() > keptPieces)
        spoken_.pop_front();
}

void ReadingChain::speakNextPiece() {
    bool last = false;
    SpokenTextMap map;
    int start = 0;
    ChunkText = takePiece(&last, &map, &start);
    speak(ChunkText, last ? Mark : PieceMark, start, pieceFrom_, std::move(map));
}

void ReadingChain::speakChunk() {
    emit wordSpoken(-1, -1);
    spoken_.clear();
    if (piecesLeft_) {
        // Two pieces at once, so that the second is ready when the first has been heard.
        speakNextPiece();
        if (piecesLeft_)
            speakNextPiece();
        return;
    }
    speak(ChunkText, Mark, chunkStart_, chunkEnd_, chunkMap_);
}

void ReadingChain::returnToIdle() {
    reading_ = false;
    piecesLeft_ = false;
    searchTimer_.stop();
    // A bookmark of it that still comes reads no further than one chunk, as after the stop command.
    Mark = StoppedMark;
    if (paused_ && AgentChar) {
        // Nothing more of this reading is to be heard; a paused agent would hold the next one.
        contained([&] { AgentChar->Stop(); });
    }
    setPaused(false);
    emit wordSpoken(-1, -1);
    wiring_.setCommandsEnabled(true);
}

void ReadingChain::setPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    emit pausedChanged(paused_);
}

void ReadingChain::speakCommand() {
    wiring_.setCommandsEnabled(false);
    reading_ = true;
    toldDictionaryCut_ = false;
    Mark = MoreTextMark;
    try {
        RTB1.SetFocus();
        selectChunk();
        transform(ChunkPath::SpeakCommand);
        speakChunk();
    } catch (const RuntimeError&) {
        returnToIdle();
        throw;
    }
}

void ReadingChain::stopCommand() {
    Mark = StoppedMark;
    reading_ = false;
    piecesLeft_ = false;
    searchTimer_.stop();
    setPaused(false);
    emit wordSpoken(-1, -1);
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Stop();
    wiring_.setCommandsEnabled(true);
    RTB1.SetFocus();
}

void ReadingChain::pauseCommand() {
    if (!reading_ || !AgentChar)
        return;
    if (paused_)
        AgentChar->resume();
    else
        AgentChar->pause();
    setPaused(!paused_);
}

void ReadingChain::nextChunkCommand() {
    if (!reading_ || !AgentChar)
        return;
    // Where the chunk ends is wanted now.
    searchOn(RTB1.textLength());
    if (!chunkDelimited_) {
        // The last chunk: the reading ends here, as when its bookmark comes.
        AgentChar->Stop();
        reading_ = false;
        piecesLeft_ = false;
        setPaused(false);
        emit wordSpoken(-1, -1);
        emit EndOfText(true);
        return;
    }
    skipTo(n);
}

void ReadingChain::previousChunkCommand() {
    if (!reading_ || !AgentChar)
        return;
    skipTo(previousChunkStart(chunkStart_));
}

int ReadingChain::previousChunkStart(int s) const {
    if (s <= 0)
        return 0;
    // The delimiter just before s ends the chunk before; the one before that ends the chunk before it.
    // When reading began inside a chunk, that is the start of the chunk it began in.
    return RTB1.lastIndexOf(delimiter(), s - 2) + 1;
}

void ReadingChain::skipTo(int start) {
    AgentChar->Stop();
    piecesLeft_ = false;
    setPaused(false);
    Mark = MoreTextMark;
    readChunkFrom(start);
}

void ReadingChain::readChunkFrom(int start) {
    contained([&] { RTB1.setSelStart(start); });
    contained([&] { selectChunk(); });
    contained([&] { transform(ChunkPath::Bookmark); });
    try {
        speakChunk();
    } catch (const RuntimeError& error) {
        returnToIdle();
        tell(error.message());
    }
}

void ReadingChain::onWord(int request, int start, int /*length*/) {
    if (!reading_)
        return;
    const auto piece = std::find_if(spoken_.cbegin(), spoken_.cend(),
                                    [request](const Spoken& spoken) { return spoken.request == request; });
    if (piece == spoken_.cend() || piece->map.length() != piece->text.size())
        return;
    const QString& text = piece->text;
    const qsizetype at = start - piece->textStart;
    if (at < 0 || at >= text.size())
        return;
    // The engine's start is sure, its length is not: the word is the one of the spoken text there.
    const auto spokenWord = wholeWords(text, at, at + 1);
    if (!spokenWord)
        return;
    const auto [from, to] = piece->map.sourceOf(spokenWord->first, spokenWord->second - spokenWord->first);
    if (to <= from)
        return;
    // Whole words of the view, seen through a window around them, and never beyond the piece.
    const int viewStart = piece->viewStart;
    const int windowStart = qMax(viewStart, viewStart + int(from) - kWordContext);
    const int windowEnd = qMin(piece->viewEnd, viewStart + int(to) + kWordContext);
    const QString window = RTB1.textBetween(windowStart, windowEnd);
    const qsizetype base = viewStart - windowStart;
    const auto words = wholeWords(window, base + from, base + to);
    if (!words)
        return;
    emit wordSpoken(windowStart + int(words->first), windowStart + int(words->second));
}

void ReadingChain::onBookmark(int number) {
    if (number == PieceMarkNumber) {
        // A piece of a long chunk has been heard: the one after the next goes. Not after a stop.
        if (!reading_ || !piecesLeft_ || Mark == StoppedMark)
            return;
        try {
            speakNextPiece();
        } catch (const RuntimeError& error) {
            returnToIdle();
            tell(error.message());
        }
        return;
    }
    const bool heard = AgentChar ? AgentChar->bookmarkHeard() : true;
    if (number != 1) {
        reading_ = false;
        setPaused(false);
        emit wordSpoken(-1, -1);
        emit EndOfText(heard);
        return;
    }
    readChunkFrom(n);
}

void ReadingChain::onSpeechFailed(const QString& reason) {
    if (reading_)
        returnToIdle();
    tell(reason);
}
