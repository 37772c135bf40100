#include "reading/reading_chain.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "reading/agent/agent.h"
#include "reading/agent/inline_tags.h"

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

bool ReadingChain::lineMode() const {
    return wiring_.lineMode && wiring_.lineMode();
}

void ReadingChain::tell(const QString& text) {
    if (wiring_.tell)
        wiring_.tell(text);
}

void ReadingChain::SelectChunk() {
    const int s = RTB1.SelStart();
    const QChar delimiter = lineMode() ? QChar(u'\n') : QChar(u'.');
    const int found = RTB1.IndexOf(delimiter, s);
    n = found >= 0 ? found + 1 : 0;
    chunkDelimited_ = n > 0;
    if (n > 0) {
        RTB1.setSelLength(n - s);
        ChunkText = RTB1.SelText();
    } else {
        ChunkText = RTB1.TextBetween(s, RTB1.TextLength());
        Mark = LastChunkMark;
    }
}

void ReadingChain::Transform(Path path) {
    const bool byLines = lineMode();
    if (path == Path::Bookmark && !byLines && chunkDelimited_ && ChunkText == QStringLiteral("."))
        ChunkText = QStringLiteral(" ");
    // Joins a word hyphenated across a line break.
    ChunkText.remove(QStringLiteral("-\r\n"));
    // In place: a last chunk can be the whole rest of a long text.
    ChunkText = std::move(ChunkText).toLower();
    if (byLines)
        ChunkText += u'.';
    if (wiring_.applyDictionary) {
        bool cut = false;
        ChunkText = wiring_.applyDictionary(ChunkText, cut);
        // Once a reading: every chunk of it may hit the limit.
        if (cut && !toldDictionaryCut_) {
            toldDictionaryCut_ = true;
            tell(DictionaryCutNotice);
        }
    }
    // Last, so that neither the document nor the dictionary can make a speech tag: a "\mrk=2\" would end
    // the reading, a "\mrk=1\" start a second chain.
    ChunkText = WithoutSpeechTags(std::move(ChunkText));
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
