#pragma once

#include "reading/agent/engine_segment.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AgentCharacter;
class AgentPropertySheet;
class AudioOutput;

// How the agent's sound leaves the program.
struct AgentOptions {
    enum class Output {
        System, // the system's audio through QAudioSink; the null output when no device opens
        Null,   // no device: samples consumed at pace times real time
    };
    Output output = Output::System;
    double nullPace = 1.0;
    // The engine host executable; empty means vocalibrum-speech next to the running executable.
    QString engineHostPath;
    // Where the agent keeps its own options (voice, volume); empty means the per-user default.
    QString settingsFile;
    // Sees every run of samples as it is handed to the output (measurements and tests); may be empty.
    std::function<void(const qint16* samples, qint64 count)> sampleTap;
    // Sees the samples that the null output plays, in order, as it plays them (tests); may be empty.
    std::function<void(const qint16* samples, qint64 count)> playedTap;
    // Opens the system's audio output at a sample rate, or gives null when no device opens; empty means
    // the real device through QAudioSink. After a failure it is tried again with each request that
    // starts while none is under way.
    std::function<std::unique_ptr<AudioOutput>(int sampleRate)> openSystemOutput;
    // An engine host that sends nothing for this long while the agent waits for it is taken for hung,
    // and restarted as if it had crashed. The host writes at least every few tens of milliseconds while
    // it speaks; it is not waited for while the agent's own queue is full (it then waits for us). A
    // starting host is given a few periods more.
    int engineWatchdogMs = 5000;
    // The largest request, in bytes of the engine's framing; 0 or more than the framing allows means
    // what it allows. A smaller one is for tests.
    qint64 requestLimitBytes = 0;
};

// The speech agent: loads characters, owns the speech engine and the audio output.
class Agent : public QObject {
    Q_OBJECT
public:
    explicit Agent(const AgentOptions& options = {}, QObject* parent = nullptr);
    ~Agent() override;

    class CharacterCollection {
    public:
        // Loads a character file; a missing or unreadable file raises a RuntimeError.
        void Load(const QString& id, const QString& path);
        // The loaded character; an unknown id raises a RuntimeError.
        AgentCharacter* Item(const QString& id) const;

    private:
        friend class Agent;
        Agent* agent_ = nullptr;
    };

    CharacterCollection& Characters() { return characters_; }
    AgentPropertySheet& PropertySheet();

signals:
    // Something the user should be told in words (engine restarted, no sound device); each kind once.
    void Notice(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CharacterCollection characters_;
};

// A loaded character. Every call and every signal is on the user-interface thread.
class AgentCharacter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Show() = 0;
    // Queues one request; inline tags \Spd=N\, \Pit=N\, \mrk=N\. Returns at once, with the request's
    // number (the one its Word signals carry).
    virtual int Speak(const QString& text) = 0;
    // Ends current and queued speech, a paused one too; no bookmark or word of a stopped request follows.
    virtual void Stop() = 0;
    // Halts the sound at once, mid-word; Resume goes on from the very sample where it stopped, however
    // long the pause. No bookmark or word is raised meanwhile. All speech of the agent pauses together.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Paused() const = 0;
    // An unknown mode id raises a RuntimeError.
    virtual void setTTSModeID(const QString& modeId) = 0;
    virtual QString TTSModeID() const = 0;
    // The voice and volume that the next request would be spoken with, and the speed and pitch as the
    // last tags left them.
    virtual SpeakingVoice CurrentVoice() = 0;

    // Inside a Bookmark handler: whether what came before the mark was heard. False when the engine
    // crashed on it (the bookmark still comes, so reading goes on) or when the sound went to the silent
    // stand-in for a device that failed.
    bool BookmarkHeard() const { return bookmarkHeard_; }
    // Raises Bookmark(number) with what BookmarkHeard() tells meanwhile.
    void RaiseBookmark(int number, bool heard);
    void RaiseWord(int request, int start, int length) { emit Word(request, start, length); }

signals:
    // Playback reached a \mrk=N\ tag.
    void Bookmark(int number);
    // Playback reached the start of a word: where the engine took it to be in the text handed to Speak
    // for that request (UTF-16 offsets). The start is the engine's; its length is rough (0 at times, or
    // running into the next word).
    void Word(int request, int start, int length);
    // Every request handed to Speak, as given.
    void RequestAccepted(const QString& text);
    // Requests of this character were dropped unspoken, and no bookmark of them will come: the engine
    // could not start, or crashed on request after request. The reason is in words, for the user.
    void SpeechFailed(const QString& reason);

private:
    bool bookmarkHeard_ = true;
};

// The agent's own options window.
class AgentPropertySheet {
public:
    virtual ~AgentPropertySheet() = default;
    virtual void setVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
};
