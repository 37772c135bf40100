#include "reading/reading_chain.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "reading/agent/agent.h"
#include "reading/agent/inline_tags.h"

#include <utility>

ReadingChain::ReadingChain(TextView& view, Wiring wiring, QObject* parent)
    : QObject(parent)
    , RTB1(view)
    , wiring_(std::move(wiring)) {
    searchTimer_.setInterval(0);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { searchOn(searchedTo_ + SearchSlice); });
}

void ReadingChain::setCharacter(AgentCharacter* character) {
    if (AgentChar)
        disconnect(AgentChar, &AgentCharacter::SpeechFailed, this, &ReadingChain::OnSpeechFailed);
    AgentChar = character;
    if (AgentChar)
        connect(AgentChar, &AgentCharacter::SpeechFailed, this, &ReadingChain::OnSpeechFailed);
}

bool ReadingChain::lineMode() const {
    return wiring_.lineMode && wiring_.lineMode();
}

void ReadingChain::tell(const QString& text) {
    if (wiring_.tell)
        wiring_.tell(text);
}

namespace {

// Where a piece from `from` may end, at most PieceLength on and never beyond end: after the last line
// break in reach that does not join a hyphenated word, else after the last space, else anywhere but
// inside a line break, a hyphen's join or a surrogate pair.
int PieceCut(const TextView& view, int from, int end) {
    const int limit = qMin(end, from + ReadingChain::PieceLength);
    if (limit == end)
        return end;
    const QString text = view.TextBetween(from, limit + 1);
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

} // namespace

void ReadingChain::SelectChunk() {
    const int s = RTB1.SelStart();
    delimiter_ = lineMode() ? QChar(u'\n') : QChar(u'.');
    chunkStart_ = searchedTo_ = s;
    endKnown_ = false;
    searchTimer_.stop();
    searchOn(s + SearchSlice);
    piecesLeft_ = false;
    if (endKnown_ && pieceEnd_ - s <= PieceLength) {
        ChunkText = n > 0 ? RTB1.SelText() : RTB1.TextBetween(s, pieceEnd_);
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
    const int length = RTB1.TextLength();
    until = qMin(until, length);
    while (!endKnown_ && searchedTo_ < until) {
        const int to = qMin(until, searchedTo_ + SearchSlice);
        const int found = RTB1.IndexOf(delimiter_, searchedTo_, to);
        if (found >= 0)
            return endChunk(found + 1);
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
    pieceEnd_ = n > 0 ? n : RTB1.TextLength();
    if (n == 0)
        Mark = LastChunkMark;
    // Found later, the chunk is selected unless the user has put the caret elsewhere meanwhile.
    else if (RTB1.SelStart() == chunkStart_)
        RTB1.setSelLength(n - chunkStart_);
}

void ReadingChain::TransformPiece(QString& text, bool last) {
    // Joins a word hyphenated across a line break.
    text.remove(QStringLiteral("-\r\n"));
    // In place: a last chunk can be the whole rest of a long text.
    text = std::move(text).toLower();
    if (last && lineMode())
        text += u'.';
    if (wiring_.applyDictionary) {
        bool cut = false;
        text = wiring_.applyDictionary(text, cut);
        // Once a reading: every chunk of it may hit the limit.
        if (cut && !toldDictionaryCut_) {
            toldDictionaryCut_ = true;
            tell(DictionaryCutNotice);
        }
    }
    // Last, so that neither the document nor the dictionary can make a speech tag: a "\mrk=2\" would end
    // the reading, a "\mrk=1\" start a second chain.
    text = WithoutSpeechTags(std::move(text));
}

void ReadingChain::Transform(Path path) {
    if (piecesLeft_)
        return; // each piece is transformed as it is taken
    if (path == Path::Bookmark && !lineMode() && chunkDelimited_ && ChunkText == QStringLiteral("."))
        ChunkText = QStringLiteral(" ");
    TransformPiece(ChunkText, true);
}

QString ReadingChain::takePiece(bool* last) {
    // The piece is cut within what has been searched; one character more tells a piece that ends the chunk.
    searchOn(pieceFrom_ + PieceLength + 1);
    const int cut = PieceCut(RTB1, pieceFrom_, endKnown_ ? pieceEnd_ : searchedTo_);
    QString piece = RTB1.TextBetween(pieceFrom_, cut);
    pieceFrom_ = cut;
    *last = endKnown_ && cut >= pieceEnd_;
    piecesLeft_ = !*last;
    TransformPiece(piece, *last);
    return piece;
}

void ReadingChain::speakNextPiece() {
    bool last = false;
    ChunkText = takePiece(&last);
    const QString speed = wiring_.speedTag ? wiring_.speedTag() : QStringLiteral("\\Spd=70\\");
    const QString pitch = wiring_.pitchTag ? wiring_.pitchTag() : QStringLiteral("\\Pit=80\\");
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Speak(speed + pitch + ChunkText + (last ? Mark : PieceMark));
}

void ReadingChain::SpeakChunk() {
    if (piecesLeft_) {
        // Two pieces at once, so that the second is ready when the first has been heard.
        speakNextPiece();
        if (piecesLeft_)
            speakNextPiece();
        return;
    }
    const QString speed = wiring_.speedTag ? wiring_.speedTag() : QStringLiteral("\\Spd=70\\");
    const QString pitch = wiring_.pitchTag ? wiring_.pitchTag() : QStringLiteral("\\Pit=80\\");
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Speak(speed + pitch + ChunkText + Mark);
}

void ReadingChain::ReturnToIdle() {
    reading_ = false;
    searchTimer_.stop();
    // A bookmark of it that still comes reads no further than one chunk, as after the stop command.
    Mark = StoppedMark;
    wiring_.setCommandsEnabled(true);
}

void ReadingChain::SpeakCommand() {
    wiring_.setCommandsEnabled(false);
    reading_ = true;
    toldDictionaryCut_ = false;
    Mark = MoreTextMark;
    try {
        RTB1.SetFocus();
        SelectChunk();
        Transform(Path::SpeakCommand);
        SpeakChunk();
    } catch (const RuntimeError&) {
        ReturnToIdle();
        throw;
    }
}

void ReadingChain::StopCommand() {
    Mark = StoppedMark;
    reading_ = false;
    piecesLeft_ = false;
    searchTimer_.stop();
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Stop();
    wiring_.setCommandsEnabled(true);
    RTB1.SetFocus();
}

void ReadingChain::OnBookmark(int number) {
    if (number == PieceMarkNumber) {
        // A piece of a long chunk has been heard: the one after the next goes. Not after a stop.
        if (!reading_ || !piecesLeft_ || Mark == StoppedMark)
            return;
        try {
            speakNextPiece();
        } catch (const RuntimeError& error) {
            ReturnToIdle();
            tell(error.message());
        }
        return;
    }
    const bool heard = AgentChar ? AgentChar->BookmarkHeard() : true;
    if (number != 1) {
        reading_ = false;
        emit EndOfText(heard);
        return;
    }
    Contained([&] { RTB1.setSelStart(n); });
    Contained([&] { SelectChunk(); });
    Contained([&] { Transform(Path::Bookmark); });
    try {
        SpeakChunk();
    } catch (const RuntimeError& error) {
        ReturnToIdle();
        tell(error.message());
    }
}

void ReadingChain::OnSpeechFailed(const QString& reason) {
    if (reading_)
        ReturnToIdle();
    tell(reason);
}
