#pragma once

#include <QString>

// The agent's own options, kept apart from the program's: the voice chosen in its options window
// (empty: the voice of the TTS mode or the character) and the volume in percent.
class AgentSettings {
public:
    // An empty file means the per-user "Vocalibrum"/"agent" INI file.
    explicit AgentSettings(const QString& file);

    QString voice() const { return voice_; }
    int volume() const { return volume_; }
    void setVoice(const QString& voice);
    void setVolume(int volume);

private:
    void save() const;

    QString file_;
    QString voice_;
    int volume_ = 100;
};
