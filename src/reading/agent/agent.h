#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class AgentCharacter;
class AgentPropertySheet;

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
    // Queues one request; inline tags \Spd=N\, \Pit=N\, \mrk=N\. Returns at once.
    virtual void Speak(const QString& text) = 0;
    // Ends current and queued speech; no bookmark of a stopped request follows.
    virtual void Stop() = 0;
    // An unknown mode id raises a RuntimeError.
    virtual void setTTSModeID(const QString& modeId) = 0;
    virtual QString TTSModeID() const = 0;

signals:
    // Playback reached a \mrk=N\ tag.
    void Bookmark(int number);
    // Every request handed to Speak, as given.
    void RequestAccepted(const QString& text);
};

// The agent's own options window.
class AgentPropertySheet {
public:
    virtual ~AgentPropertySheet() = default;
    virtual void setVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
};
