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

// Joins a word hyphenated across a line break.
void RemoveHyphenatedBreaks(QString& text, SpokenTextMap& map) {
    static const QString joint = QStringLiteral("-\r\n");
    std::vector<SpokenTextMap::Edit> edits;
    for (qsizetype at = text.indexOf(joint); at >= 0; at = text.indexOf(joint, at + joint.size()))
        edits.push_back({at, joint.size(), 0});
    if (edits.empty())
        return;
    text.remove(joint);
    map.apply(edits);
}

void LowerCase(QString& text, SpokenTextMap& map) {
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

QChar ReadingChain::delimiter() const {
    return lineMode() ? QChar(u'\n') : QChar(u'.');
}

void ReadingChain::tell(const QString& text) {
    if (wiring_.tell)
        wiring_.tell(text);
}

void ReadingChain::SelectChunk() {
    const int s = RTB1.SelStart();
    const int found = RTB1.IndexOf(delimiter(), s);
    n = found >= 0 ? found + 1 : 0;
    chunkDelimited_ = n > 0;
    chunkStart_ = s;
    chunkEnd_ = n > 0 ? n : RTB1.TextLength();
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
    chunkMap_ = SpokenTextMap(ChunkText.size());
    if (path == Path::Bookmark && !byLines && chunkDelimited_ && ChunkText == QStringLiteral("."))
        ChunkText = QStringLiteral(" ");
    RemoveHyphenatedBreaks(ChunkText, chunkMap_);
    LowerCase(ChunkText, chunkMap_);
    if (byLines) {
        chunkMap_.apply({ChunkText.size(), 0, 1});
        ChunkText += u'.';
    }
    if (wiring_.applyDictionary) {
        bool cut = false;
        ChunkText = wiring_.applyDictionary(ChunkText, cut, chunkMap_);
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
    Contained([&] { Transform(Path::Bookmark); });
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
