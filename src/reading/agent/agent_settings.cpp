#include "reading/agent/agent_settings.h"

#include <QSettings>
#include <algorithm>
#include <memory>

namespace {

const QString kVoiceKey = QStringLiteral("voice");
const QString kVolumeKey = QStringLiteral("volume");

std::unique_ptr<QSettings> Open(const QString& file) {
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Vocalibrum"), QStringLiteral("agent"));
}

} // namespace

AgentSettings::AgentSettings(const QString& file)
    : file_(file) {
    const auto settings = Open(file_);
    voice_ = settings->value(kVoiceKey).toString();
    bool ok = false;
    const int volume = settings->value(kVolumeKey, 100).toInt(&ok);
    volume_ = ok ? std::clamp(volume, 0, 100) : 100;
}

void AgentSettings::setVoice(const QString& voice) {
    voice_ = voice;
    save();
}

void AgentSettings::setVolume(int volume) {
    volume_ = std::clamp(volume, 0, 100);
    save();
}

void AgentSettings::save() const {
    const auto settings = Open(file_);
    settings->setValue(kVoiceKey, voice_);
    settings->setValue(kVolumeKey, volume_);
}
