#pragma once

#include "reading/agent/agent_character.h"
#include "reading/agent/agent_options.h"

#include <QObject>
#include <QString>
#include <memory>

class AgentPropertySheet;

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
        AgentCharacter* item(const QString& id) const;

    private:
        friend class Agent;
        Agent* agent_ = nullptr;
    };

    CharacterCollection& Characters() { return characters_; }
    AgentPropertySheet& PropertySheet();

signals:
    // Something the user should be told in words (engine restarted, no sound device); each kind once.
    void notice(const QString& text);
    // The first sound (at startup, the greeting) has gone to the sound output; once.
    void soundBegan();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CharacterCollection characters_;
};

// The agent's own options window.
class AgentPropertySheet {
public:
    virtual ~AgentPropertySheet() = default;
    virtual void setVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
};
