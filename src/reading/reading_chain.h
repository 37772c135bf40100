#pragma once

#include "reading/chunk_selection.h"

#include <QObject>
#include <QString>
#include <functional>

class TextView;
class AgentCharacter;

// Reads the view aloud from the caret, one chunk (a sentence, or a line) at a time: each chunk is
// selected, transformed and handed to the speech character with a bookmark tag; the bookmark's arrival
// selects and speaks the next one. When the chain cannot go on (a request that fails, speech that the
// agent drops), the window returns to idle and the user is told what failed.
class ReadingChain : public QObject {
    Q_OBJECT
public:
    struct Wiring {
        std::function<bool()> lineMode;               // the check mark of mnuline
        std::function<void(bool)> setCommandsEnabled; // CB1 0,1,2,4,5,6, Mnuopen, mnuPaste, mnuFind
        // The pronunciation dictionary; sets cut when it made more of the chunk than it may.
        std::function<QString(const QString&, bool& cut)> applyDictionary;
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

    // 1-based position of the delimiter ending the current chunk; 0 when it runs to the end.
    int n = 0;
    QString Mark = MoreTextMark;
    QString ChunkText;
    AgentCharacter* AgentChar = nullptr;

signals:
    // The last chunk's bookmark came; heard is false when that chunk was not heard (engine crash, sound
    // device gone).
    void EndOfText(bool heard);

private:
    void SelectChunk();
    void Transform(ChunkPath path);
    void SpeakChunk();
    void ReturnToIdle();
    void tell(const QString& text);
    ReadingMode mode() const;

    TextView& RTB1;
    Wiring wiring_;
    bool chunkDelimited_ = false;
    bool reading_ = false;
    bool toldDictionaryCut_ = false;
};
