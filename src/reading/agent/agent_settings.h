#pragma once

#include <QString>
#include <functional>

// The agent's own options, kept apart from the program's: the voice chosen in its options window
// (empty: the voice of the TTS mode or the character) and the volume in percent. Kept in the program's
// own INI format (PlainIni), so every value reads as the text it is.
class AgentSettings {
public:
    // An empty file means the per-user "Vocalibrum"/"agent" INI file.
    explicit AgentSettings(const QString& file);

    QString voice() const { return voice_; }
    int volume() const { return volume_; }
    // Each change is stored at once. A write that fails leaves the file as it was and is told through
    // the failure report, once until a write succeeds again (a dragged slider writes at every step).
    void setVoice(const QString& voice);
    void setVolume(int volume);
    void setFailureReport(std::function<void(const QString& message)> report) { report_ = std::move(report); }

private:
    void save();

    QString file_;
    QString voice_;
    int volume_ = 100;
    std::function<void(const QString&)> report_;
    bool failureReported_ = false;
};
