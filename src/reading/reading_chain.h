#pragma once

#include "reading/chunk_selection.h"
#include "reading/spoken_text_map.h"

#include <QObject>
#include <QString>
#include <functional>

class TextView;
class AgentCharacter;

// Reads the view aloud from the caret, one chunk (a sentence, or a line) at a time: each chunk is
// selected, transformed and handed to the speech character with a bookmark tag; the bookmark's arrival
// selects and speaks the next one. When the chain cannot go on (a request that fails, speech that the
// agent drops), the window returns to idle and the user is told what failed. While a chunk is spoken,
// the words the engine says are followed back to the view's text, through the chunk's transformations.
class ReadingChain : public QObject {
    Q_OBJECT
public:
    struct Wiring {
        std::function<bool()> lineMode;               // the check mark of mnuline
        std::function<void(bool)> setCommandsEnabled; // CB1 0,1,2,4,5,6, Mnuopen, mnuPaste, mnuFind
        // The pronunciation dictionary; sets cut when it made more of the chunk than it may. Tells map
        // what it replaced.
        std::function<QString(const QString&, bool& cut, SpokenTextMap& map)> applyDictionary;
        std::function<QString()> speedTag;
        std::function<QString()> pitchTag;
        // Shows the user a message once the current handler has returned.
        std::function<void(const QString&)> tell;
    };

    static inline const QString MoreTextMark = QStringLiteral("\\mrk=1\\");
    static inline const QString LastChunkMark = QStringLiteral("\\mrk=2\\");
    static inline const QString StoppedMark = QStringLiteral("3");
    static inline const QString DictionaryCutNotice =
        QStringLiteral("Словарь произношения слишком удлиняет фрагмент (его замены порождают друг друга): "
                       "фрагмент прочитан лишь до предела длины. Проверьте файл glukdig.txt.");

    ReadingChain(TextView& view, Wiring wiring, QObject* parent = nullptr);

    // Also listens to the character's dropped speech.
    void setCharacter(AgentCharacter* character);

    // The speak and stop commands let failures through: the caller's guard reports them. A failed speak
    // command leaves the window idle.
    void SpeakCommand();
    void StopCommand();
    // Every failing step is passed over, but for the request: when it fails, the window returns to idle
    // and the user is told. A number other than 1 ends the reading.
    void OnBookmark(int number);
    // The agent dropped requests unspoken: a reading under way ends, and the user is told why.
    void OnSpeechFailed(const QString& reason);
    bool Reading() const { return reading_; }

    // Halts the reading at once, mid-word, or goes on with a halted one from the very sample. The
    // selection stays on the chunk, so its start is the reading position meanwhile. Nothing while idle.
    void PauseCommand();
    bool Paused() const { return paused_; }
    // The chunk being spoken stops at once, and reading goes on from the start of the next chunk, or of
    // the previous one, by the current mode's delimiter. "Previous" at the text's first chunk reads it
    // again; "next" at the last ends the text as its bookmark would. Nothing while idle; failures as in
    // OnBookmark.
    void NextChunkCommand();
    void PreviousChunkCommand();
    // A word of the agent's: one of the chain's request is followed back to the view, as the whole
    // words there that the spoken word at start came from.
    void OnWord(int request, int start, int length);
    // The agent's number of the last request the chain made.
    int Request() const { return request_; }

    // 1-based position of the delimiter ending the current chunk; 0 when it runs to the end.
    int n = 0;
    QString Mark = MoreTextMark;
    QString ChunkText;
    AgentCharacter* AgentChar = nullptr;

signals:
    // The last chunk's bookmark came; heard is false when that chunk was not heard (engine crash, sound
    // device gone).
    void EndOfText(bool heard);
    void PausedChanged(bool paused);
    // The view's text [from, to) is being spoken: whole words, inside the chunk. -1, -1 when no word of
    // the chunk is (a new chunk begins, or reading is over).
    void SpokenWord(int from, int to);

private:
    void SelectChunk();
    void Transform(ChunkPath path);
    void SpeakChunk();
    void ReturnToIdle();
    void tell(const QString& text);
    ReadingMode mode() const;
    bool lineMode() const;
    QChar delimiter() const;
    // Reads on from offset start, the current chunk stopped.
    void SkipTo(int start);
    int PreviousChunkStart(int s) const;
    void setPaused(bool paused);

    TextView& RTB1;
    Wiring wiring_;
    bool chunkDelimited_ = false;
    bool reading_ = false;
    bool toldDictionaryCut_ = false;
    bool paused_ = false;
    // The chunk spoken: its offsets in the view, where its text starts in the request, the request's
    // number and where each character of its text came from.
    int chunkStart_ = 0;
    int chunkEnd_ = 0;
    qsizetype textStart_ = 0;
    int request_ = 0;
    SpokenTextMap chunkMap_;
};
