#include "reading/reading_chain.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "reading/agent/agent.h"

#include <utility>

ReadingChain::ReadingChain(TextView& view, Wiring wiring, QObject* parent)
    : QObject(parent)
    , RTB1(view)
    , wiring_(std::move(wiring)) {}

void ReadingChain::setCharacter(AgentCharacter* character) {
    if (AgentChar)
        disconnect(AgentChar, &AgentCharacter::SpeechFailed, this, &ReadingChain::OnSpeechFailed);
    AgentChar = character;
    if (AgentChar)
        connect(AgentChar, &AgentCharacter::SpeechFailed, this, &ReadingChain::OnSpeechFailed);
}

ReadingMode ReadingChain::mode() const {
    return wiring_.lineMode && wiring_.lineMode() ? ReadingMode::Lines : ReadingMode::Sentences;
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
    if (n > 0)
        RTB1.setSelLength(n - s);
    else
        Mark = LastChunkMark;
    ChunkText = std::move(chunk.text);
}

void ReadingChain::Transform(ChunkPath path) {
    // Once a reading: every chunk of it may hit the dictionary's limit.
    if (TransformChunk(ChunkText, path, mode(), chunkDelimited_, wiring_.applyDictionary) &&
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
    AgentChar->Speak(speed + pitch + ChunkText + Mark);
}

void ReadingChain::ReturnToIdle() {
    reading_ = false;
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
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Stop();
    wiring_.setCommandsEnabled(true);
    RTB1.SetFocus();
}

void ReadingChain::OnBookmark(int number) {
    const bool heard = AgentChar ? AgentChar->BookmarkHeard() : true;
    if (number != 1) {
        reading_ = false;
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
