#pragma once

#include "reading/chunk_selection.h"
#include "reading/spoken_text_map.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

class TextView;
class AgentCharacter;

// Reads the view aloud from the caret, one chunk (a sentence, or a line) at a time: each chunk is
// selected, transformed and handed to the speech character with a bookmark tag; the bookmark's arrival
// selects and speaks the next one. When the chain cannot go on (a request that fails, speech that the
// agent drops), the window returns to idle and the user is told what failed. While a chunk is spoken,
// the words the engine says are followed back to the view's text, through the chunk's transformations.
//
// A chunk longer than PieceLength (a text without a "." is one chunk to its end) is never copied whole:
// it is taken from the view, transformed and handed over in pieces, each request but the last ending in
// PieceMark, and the next piece goes when the one before it has been heard, so that one is always
// queued behind the one playing. The window never waits for more than a piece's transformations, and
// memory holds a few pieces whatever the chunk's length. Pieces end at a line break where one is near,
// which changes nothing that is spoken: the dictionary's words and replacements never hold one. (Else
// at a space; a dictionary word that holds a space is not found across such a cut.)
//
// Nor does the window wait for the delimiter to be found in a long text: the chunk selection looks
// SearchSlice characters on; a chunk that runs further is begun in pieces while its end is looked for
// in slices of that size, one per turn of the event loop (and as far as the next piece needs). Once
// found, the chunk is selected (or, with no delimiter, its last piece gets the last chunk's bookmark).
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
    // Ends every piece of a long chunk but the last.
    static constexpr int PieceMarkNumber = 10;
    static inline const QString PieceMark = QStringLiteral("\\mrk=10\\");
    static constexpr int PieceLength = 8192;
    static constexpr int SearchSlice = 256 * 1024;
    static inline const QString DictionaryCutNotice =
        QStringLiteral("Словарь произношения слишком удлиняет фрагмент (его замены порождают друг друга): "
                       "фрагмент прочитан лишь до предела длины. Проверьте файл glukdig.txt.");

    ReadingChain(TextView& view, Wiring wiring, QObject* parent = nullptr);

    // Also listens to the character's dropped speech.
    void setCharacter(AgentCharacter* character);

    // The speak and stop commands let failures through: the caller's guard reports them. A failed speak
    // command leaves the window idle.
    void speakCommand();
    void stopCommand();
    // Every failing step is passed over, but for the request: when it fails, the window returns to idle
    // and the user is told. A number other than 1 ends the reading.
    void onBookmark(int number);
    // The agent dropped requests unspoken: a reading under way ends, and the user is told why.
    void onSpeechFailed(const QString& reason);
    bool reading() const { return reading_; }

    // Halts the reading at once, mid-word, or goes on with a halted one from the very sample. The
    // selection stays on the chunk, so its start is the reading position meanwhile. Nothing while idle.
    void pauseCommand();
    bool paused() const { return paused_; }
    // The chunk being spoken stops at once, and reading goes on from the start of the next chunk, or of
    // the previous one, by the current mode's delimiter. "Previous" at the text's first chunk reads it
    // again; "next" at the last ends the text as its bookmark would. Nothing while idle; failures as in
    // onBookmark.
    void nextChunkCommand();
    void previousChunkCommand();
    // A word of the agent's: one of the chain's request is followed back to the view, as the whole
    // words there that the spoken word at start came from.
    void onWord(int request, int start, int length);
    // The agent's number of the last request the chain made.
    int request() const { return request_; }

    // 1-based position of the delimiter ending the current chunk; 0 when it runs to the end.
    int n = 0;
    QString Mark = MoreTextMark;
    QString ChunkText;
    AgentCharacter* AgentChar = nullptr;

signals:
    // The last chunk's bookmark came; heard is false when that chunk was not heard (engine crash, sound
    // device gone).
    void EndOfText(bool heard);
    void pausedChanged(bool paused);
    // The view's text [from, to) is being spoken: whole words, inside the chunk. -1, -1 when no word of
    // the chunk is (a new chunk begins, or reading is over).
    void wordSpoken(int from, int to);

private:
    void selectChunk();
    void transform(ChunkPath path);
    void speakChunk();
    // The transformations of a chunk, on one piece; only the last piece gets line mode's ".".
    void transformPiece(QString& text, SpokenTextMap& map, bool last);
    // The next piece of a long chunk: its transformed text, and whether it is the last.
    QString takePiece(bool* last, SpokenTextMap* map, int* start);
    void speakNextPiece();
    // Looks for the chunk's delimiter up to offset until (or the text's end); ends the chunk there.
    void searchOn(int until);
    void endChunk(int delimiterEnd);
    // Hands a request to the agent, remembering its text for onWord.
    void speak(const QString& text, const QString& mark, int viewStart, int viewEnd, SpokenTextMap map);
    void returnToIdle();
    void tell(const QString& text);
    bool lineMode() const;
    ReadingMode mode() const;
    QChar delimiter() const;
    // Reads on from offset start, the current chunk stopped.
    void skipTo(int start);
    // Selects, transforms and speaks the chunk that begins at offset start.
    void readChunkFrom(int start);
    int previousChunkStart(int s) const;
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
    int request_ = 0;
    SpokenTextMap chunkMap_;
    // The requests with the agent: their numbers, the view's text they were made of, where their text
    // starts in the request, their text and where each character of it came from (a few pieces of a
    // long chunk, else the one chunk).
    struct Spoken {
        int request = 0;
        int viewStart = 0;
        int viewEnd = 0;
        qsizetype textStart = 0;
        QString text;
        SpokenTextMap map;
    };
    std::deque<Spoken> spoken_;
    // Of a long chunk: where its next piece starts.
    int pieceFrom_ = 0;
    bool piecesLeft_ = false;
    // The chunk's search: how far it has looked, its delimiter, whether the chunk's end is known.
    int searchedTo_ = 0;
    QChar delimiter_;
    bool endKnown_ = true;
    QTimer searchTimer_;
};
