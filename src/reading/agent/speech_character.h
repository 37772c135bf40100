#pragma once

#include "reading/agent/agent_character.h"
#include "reading/agent/character_file.h"

class AgentSettings;
class SpeechEngine;

// The character loaded from a character file: turns requests into engine segments with its voice and
// the prosody that the tags set (which lasts from request to request, like a voice's own settings).
class SpeechCharacter : public AgentCharacter {
    Q_OBJECT
public:
    SpeechCharacter(const CharacterProfile& profile, SpeechEngine& engine, const AgentSettings& settings,
                    QObject* parent = nullptr);

    void Show() override;
    int Speak(const QString& text) override;
    void Stop() override;
    void pause() override;
    void resume() override;
    bool paused() const override;
    void setTTSModeID(const QString& modeId) override;
    QString TTSModeID() const override { return modeId_; }
    SpeakingVoice currentVoice() override;

private:
    // The voice stored in the agent's options when the engine knows it, else the TTS mode's or the
    // character's.
    QString voice();

    CharacterProfile profile_;
    SpeechEngine& engine_;
    const AgentSettings& settings_;
    QString modeId_;
    QString modeVoice_;
    QString acceptedVoice_;
    int speed_;
    int pitch_;
};
