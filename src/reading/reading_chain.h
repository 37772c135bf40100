#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TextView;
class AgentCharacter;

// Reads the view aloud from the caret, one chunk (a sentence, or a line) at a time: each chunk is
// selected, transformed and handed to the speech character with a bookmark tag; the bookmark's arrival
// selects and speaks the next one.
class ReadingChain : public QObject {
    Q_OBJECT
public:
    struct Wiring {
        std::function<bool()> lineMode;               // the check mark of mnuline
        std::function<void(bool)> setCommandsEnabled; // CB1 0,1,2,4,5,6, Mnuopen, mnuPaste, mnuFind
        std::function<QString(const QString&)> applyDictionary;
        std::function<QString()> speedTag;
        std::function<QString()> pitchTag;
    };

    static inline const QString MoreTextMark = QStringLiteral("\\mrk=1\\");
    static inline const QString LastChunkMark = QStringLiteral("\\mrk=2\\");
    static inline const QString StoppedMark = QStringLiteral("3");

    ReadingChain(TextView& view, Wiring wiring, QObject* parent = nullptr);

    void setCharacter(AgentCharacter* character) { AgentChar = character; }

    // The speak and stop commands let failures through: the caller's guard reports them.
    void SpeakCommand();
    void StopCommand();
    // Every failing step is passed over; a number other than 1 ends the reading.
    void OnBookmark(int number);

    // 1-based position of the delimiter ending the current chunk; 0 when it runs to the end.
    int n = 0;
    QString Mark = MoreTextMark;
    QString ChunkText;
    AgentCharacter* AgentChar = nullptr;

signals:
    void EndOfText();

private:
    enum class Path { SpeakCommand, Bookmark };
    void SelectChunk();
    void Transform(Path path);
    void SpeakChunk();
    bool lineMode() const;

    TextView& RTB1;
    Wiring wiring_;
    bool chunkDelimited_ = false;
};
