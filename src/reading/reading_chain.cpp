#include "reading/reading_chain.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "reading/agent/agent.h"

#include <utility>

ReadingChain::ReadingChain(TextView& view, Wiring wiring, QObject* parent)
    : QObject(parent)
    , RTB1(view)
    , wiring_(std::move(wiring)) {}

bool ReadingChain::lineMode() const {
    return wiring_.lineMode && wiring_.lineMode();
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
    // A backslash in the document would let its text act as a speech tag: a "\mrk=2\" there would end
    // the reading, a "\mrk=1\" start a second chain.
    ChunkText.replace(u'\\', u' ');
    if (wiring_.applyDictionary)
        ChunkText = wiring_.applyDictionary(ChunkText);
}

void ReadingChain::SpeakChunk() {
    const QString speed = wiring_.speedTag ? wiring_.speedTag() : QStringLiteral("\\Spd=70\\");
    const QString pitch = wiring_.pitchTag ? wiring_.pitchTag() : QStringLiteral("\\Pit=80\\");
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Speak(speed + pitch + ChunkText + Mark);
}

void ReadingChain::SpeakCommand() {
    wiring_.setCommandsEnabled(false);
    Mark = MoreTextMark;
    RTB1.SetFocus();
    SelectChunk();
    Transform(Path::SpeakCommand);
    SpeakChunk();
}

void ReadingChain::StopCommand() {
    Mark = StoppedMark;
    if (!AgentChar)
        throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("Речевой агент не загружен"));
    AgentChar->Stop();
    wiring_.setCommandsEnabled(true);
    RTB1.SetFocus();
}

void ReadingChain::OnBookmark(int number) {
    if (number != 1) {
        emit EndOfText();
        return;
    }
    Contained([&] { RTB1.setSelStart(n); });
    Contained([&] { SelectChunk(); });
    Contained([&] { Transform(Path::Bookmark); });
    Contained([&] { SpeakChunk(); });
}
