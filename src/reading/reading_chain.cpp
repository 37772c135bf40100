#include "reading/reading_chain.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "reading/agent/agent.h"
#include "reading/agent/inline_tags.h"
#include "reading/word_bounds.h"

#include <utility>

namespace {

// View text beyond a spoken word looked at to find where the word begins and ends.
constexpr int kWordContext = 64;

} // namespace

ReadingChain::ReadingChain(TextView& view, Wiring wiring, QObject* parent)
    : QObject(parent)
    , RTB1(view)
    , wiring_(std::move(wiring)) {}

void ReadingChain::setCharacter(AgentCharacter* character) {
    if (AgentChar) {
        disconnect(AgentChar, &AgentCharacter::SpeechFailed, this, &ReadingChain::OnSpeechFailed);
        disconnect(AgentChar, &AgentCharacter::Word, this, &ReadingChain::OnWord);
    }
    AgentChar = character;
    if (AgentChar) {
        connect(AgentChar, &AgentCharacter::SpeechFailed, this, &ReadingChain::OnSpeechFailed);
        connect(AgentChar, &AgentCharacter::Word, this, &ReadingChain::OnWord);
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

void ReadingChain::SelectChunk() {
    const int s = RTB1.SelStart();
    SelectedChunk chunk = SelectChunkAt(RTB1, s, mode());
    n = chunk.n;
    chunkDelimited_ = chunk.delimited();
    chunkStart_ = s;
    chunkEnd_ = n > 0 ? n : RTB1.TextLength();
    if (n > 0)
        RTB1.setSelLength(n - s);
    else
        Mark = LastChunkMark;
    ChunkText = std::move(chunk.text);
}

void ReadingChain::Transform(ChunkPath path) {
    chunkMap_ = SpokenTextMap(ChunkText.size());
    // Once a reading: every chunk of it may hit the dictionary's limit.
    if (TransformChunk(ChunkText, path, mode(), chunkDelimited_, wiring_.applyDictionary, chunkMap_) &&
        !toldDictionaryCut_) {
        toldDictionaryCut_ = true;
        tell(DictionaryCutNotice);
    }
}

void ReadingChain::SpeakChunk() {
    const QString speed = wiring_.speedTag ? wiring_.speedTag() : QStringLiteral("\\Spd=70\\");
    const QString pitch = wiring_.pitchTag ? wiring_.pitchTag() : QStringLiteral("\\Pit=80\\");
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    emit SpokenWord(-1, -1);
    textStart_ = speed.size() + pitch.size();
    request_ = AgentChar->Speak(speed + pitch + ChunkText + Mark);
}

void ReadingChain::ReturnToIdle() {
    reading_ = false;
    // A bookmark of it that still comes reads no further than one chunk, as after the stop command.
    Mark = StoppedMark;
    if (paused_ && AgentChar) {
        // Nothing more of this reading is to be heard; a paused agent would hold the next one.
        Contained([&] { AgentChar->Stop(); });
    }
    setPaused(false);
    emit SpokenWord(-1, -1);
    wiring_.setCommandsEnabled(true);
}

void ReadingChain::setPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    emit PausedChanged(paused_);
}

void ReadingChain::SpeakCommand() {
    wiring_.setCommandsEnabled(false);
    reading_ = true;
    toldDictionaryCut_ = false;
    Mark = MoreTextMark;
    try {
        RTB1.SetFocus();
        SelectChunk();
        Transform(ChunkPath::SpeakCommand);
        SpeakChunk();
    } catch (const RuntimeError&) {
        ReturnToIdle();
        throw;
    }
}

void ReadingChain::StopCommand() {
    Mark = StoppedMark;
    reading_ = false;
    setPaused(false);
    emit SpokenWord(-1, -1);
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Stop();
    wiring_.setCommandsEnabled(true);
    RTB1.SetFocus();
}

void ReadingChain::PauseCommand() {
    if (!reading_ || !AgentChar)
        return;
    if (paused_)
        AgentChar->Resume();
    else
        AgentChar->Pause();
    setPaused(!paused_);
}

void ReadingChain::NextChunkCommand() {
    if (!reading_ || !AgentChar)
        return;
    if (!chunkDelimited_) {
        // The last chunk: the reading ends here, as when its bookmark comes.
        AgentChar->Stop();
        reading_ = false;
        setPaused(false);
        emit SpokenWord(-1, -1);
        emit EndOfText(true);
        return;
    }
    SkipTo(n);
}

void ReadingChain::PreviousChunkCommand() {
    if (!reading_ || !AgentChar)
        return;
    SkipTo(PreviousChunkStart(chunkStart_));
}

int ReadingChain::PreviousChunkStart(int s) const {
    if (s <= 0)
        return 0;
    // The delimiter just before s ends the chunk before; the one before that ends the chunk before it.
    // When reading began inside a chunk, that is the start of the chunk it began in.
    return RTB1.LastIndexOf(delimiter(), s - 2) + 1;
}

void ReadingChain::SkipTo(int start) {
    AgentChar->Stop();
    setPaused(false);
    Mark = MoreTextMark;
    Contained([&] { RTB1.setSelStart(start); });
    Contained([&] { SelectChunk(); });
    Contained([&] { Transform(ChunkPath::Bookmark); });
    try {
        SpeakChunk();
    } catch (const RuntimeError& error) {
        ReturnToIdle();
        tell(error.message());
    }
}

void ReadingChain::OnWord(int request, int start, int /*length*/) {
    if (!reading_ || request != request_ || chunkMap_.length() != ChunkText.size())
        return;
    const qsizetype at = start - textStart_;
    if (at < 0 || at >= ChunkText.size())
        return;
    // The engine's start is sure, its length is not: the word is the one of the spoken text there.
    const auto spoken = WholeWords(ChunkText, at, at + 1);
    if (!spoken)
        return;
    const auto [from, to] = chunkMap_.sourceOf(spoken->first, spoken->second - spoken->first);
    if (to <= from)
        return;
    // Whole words of the view, seen through a window around them, and never beyond the chunk.
    const int windowStart = qMax(chunkStart_, chunkStart_ + int(from) - kWordContext);
    const int windowEnd = qMin(chunkEnd_, chunkStart_ + int(to) + kWordContext);
    const QString window = RTB1.TextBetween(windowStart, windowEnd);
    const qsizetype base = chunkStart_ - windowStart;
    const auto words = WholeWords(window, base + from, base + to);
    if (!words)
        return;
    emit SpokenWord(windowStart + int(words->first), windowStart + int(words->second));
}

void ReadingChain::OnBookmark(int number) {
    const bool heard = AgentChar ? AgentChar->BookmarkHeard() : true;
    if (number != 1) {
        reading_ = false;
        setPaused(false);
        emit SpokenWord(-1, -1);
        emit EndOfText(heard);
        return;
    }
    Contained([&] { RTB1.setSelStart(n); });
    Contained([&] { SelectChunk(); });
    Contained([&] { Transform(ChunkPath::Bookmark); });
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
