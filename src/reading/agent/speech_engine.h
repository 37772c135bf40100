#pragma once

#include "reading/agent/agent_character.h"
#include "reading/agent/agent_options.h"
#include "reading/agent/engine_segment.h"
#include "reading/agent/engine_voices.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

class AudioOutput;
class EngineProcess;

// Owns the engine host and the audio output; queues requests, plays their samples and raises each
// bookmark and each word on the character that asked for it when playback reaches its sample. A host that
// crashes or hangs is restarted; one that cannot start, or crashes on request after request, makes the
// requests fail (AgentCharacter::speechFailed). A sound device that failed is tried again when a
// request comes with none under way: the next speak command, or the next chunk of a reading.
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    explicit SpeechEngine(const AgentOptions& options, QObject* parent = nullptr);
    ~SpeechEngine() override;

    // Starts the engine host when it is not running; a RuntimeError when it cannot start.
    void ensureStarted();
    // Queues a request; requests are spoken in call order. Returns the request's number.
    int speak(AgentCharacter* owner, const QList<EngineSegment>& segments);
    // Ends current and queued speech; no bookmark or word of it follows. Ends a pause too.
    void stop();
    // Halts playback at once, with what is queued and in the device kept; nothing is raised meanwhile.
    // resume() goes on from the very sample, however long the pause.
    void pause();
    void resume();
    bool paused() const { return paused_; }
    QString hostPath() const;
    // The engine's voices, asked of the host the first time; null when it could not tell.
    const QList<EngineVoice>* voices();
    // Tells the user, once for each text (see AgentNotices).
    void noticeOnce(const QString& text);

signals:
    void notice(const QString& text);
    // The first samples have gone to a sound output (a device, or none at real-time pace); once.
    void soundBegan();

private:
    struct Request {
        uint32_t id = 0;
        quint64 generation = 0;
        QPointer<AgentCharacter> owner;
        QByteArray frame;
        QList<int> marks;
        qsizetype marksReported = 0;
        QList<qsizetype> textOffsets; // of each segment
        qint64 base = -1;             // stream position of the request's first sample
        bool started = false;
    };
    struct PendingBookmark {
        qint64 position;
        int number;
        quint64 generation;
        QPointer<AgentCharacter> owner;
        bool spoken = true; // false for the marks of a request that the engine crashed on
    };
    struct PendingWord {
        qint64 position;
        int request;
        qsizetype start;
        qsizetype length;
        quint64 generation;
        QPointer<AgentCharacter> owner;
    };

    void onFrame(uint32_t type, const char* payload, size_t size);
    void onHostExited();
    void onWatchdog();
    void updateWatchdog();
    // Drops every request in flight and tells their owners (and alsoTell) why.
    void abandon(const QString& reason, const QPointer<AgentCharacter>& alsoTell = {});
    Request* liveRequest(uint32_t id);
    qint64 requestBase(Request& request);
    void appendSamples(const char* data, size_t bytes);
    void openOutput(int sampleRate);
    bool openSystemOutput();
    void fallBackToNull();
    void retrySystemOutput();
    // No request is under way and no bookmark waits: switching outputs now moves no bookmark.
    bool betweenRequests() const { return inFlight_.empty() && bookmarks_.empty(); }
    void tick();
    void feed();
    void raiseDueBookmarks();
    // Gives the output a fresh start: what it holds is dropped.
    void replaceOutput();
    // After a device failed in a pause: a new one, fed again from the sample where the pause began.
    void reopenAfterPause();
    void keepForReplay(const qint16* samples, qint64 count);
    qint64 playedPosition();
    qint64 streamEnd() const { return written_ + queued_; }
    void updateReading();
    void updateTimer();
    bool startHost();

    AgentOptions options_;
    std::unique_ptr<EngineProcess> process_;
    std::unique_ptr<AudioOutput> output_;
    int sampleRate_ = 22050;
    bool hostReady_ = false;
    int fruitlessRestarts_ = 0;
    int crashesInRow_ = 0;
    // The system's output was asked for, and the null output stands in for a device that failed.
    bool onFallback_ = false;
    bool voicesAsked_ = false;
    std::optional<QList<EngineVoice>> voices_;

    uint32_t nextId_ = 1;
    uint32_t cancelledUpTo_ = 0;
    quint64 generation_ = 0;
    std::deque<Request> inFlight_;
    std::deque<PendingBookmark> bookmarks_;
    std::deque<PendingWord> words_;
    bool paused_ = false;
    qint64 pausedAt_ = 0; // stream position where the pause began
    // The last samples handed to the output, so that a device that failed during a pause can be given
    // again what it had not played. Its end is the stream position written_.
    QByteArray replay_;

    std::deque<QByteArray> chunks_;
    qsizetype headOffset_ = 0; // bytes of chunks_.front() already written
    qint64 queued_ = 0;        // samples in chunks_
    qint64 written_ = 0;       // samples handed to outputs
    bool soundBegan_ = false;
    qint64 outputBase_ = 0; // written_ when the current output was opened

    QTimer timer_;
    QTimer watchdog_;
    QSet<QString> noticed_;
};
