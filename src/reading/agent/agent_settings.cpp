/*
 * Keeps the agent's voice and volume in memory and in an ini file. The file is read once, at
 * construction; after that each setter changes the member and rewrites both keys through save. A
 * failed save leaves the new value in force in memory.
 */
#include "reading/agent/agent_settings.h"

#include "core/plain_ini.h"

#include <QDir>
#include <QSettings>
#include <algorithm>
#include <memory>

namespace {

const QString kVoiceKey = QStringLiteral("voice");
const QString kVolumeKey = QStringLiteral("volume");

std::unique_ptr<QSettings> openSettings(const QString& file) {
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, PlainIni::format());
    return std::make_unique<QSettings>(PlainIni::format(), QSettings::UserScope, QStringLiteral("Vocalibrum"),
                                       QStringLiteral("agent"));
}

} // namespace

AgentSettings::AgentSettings(const QString& file)
    : file_(file) {
    const auto settings = openSettings(file_);
    voice_ = settings->value(kVoiceKey).toString();
    bool ok = false;
    const int volume = settings->value(kVolumeKey).toString().toInt(&ok);
    // A missing or non-numeric volume gives 100, while a number outside the range is brought to
    // its nearer end: "150" becomes 100 and "-5" becomes 0.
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

void AgentSettings::save() {
    const auto settings = openSettings(file_);
    PlainIni::takeWriteFailure();
    settings->setValue(kVoiceKey, voice_);
    settings->setValue(kVolumeKey, QString::number(volume_));
    // Writes now rather than later, so that status() tells how this save went.
    settings->sync();
    if (settings->status() == QSettings::NoError) {
        failureReported_ = false;
        return;
    }
    const QString why = PlainIni::takeWriteFailure();
    // One report for each run of failures: if saves fail, fail, succeed and fail, the first and
    // the fourth are told. With no report function set the flag stays clear, so a later failure
    // can still be told.
    if (failureReported_ || !report_)
        return;
    failureReported_ = true;
    report_(QStringLiteral("Не удалось сохранить настройки речи в файле %1%2")
                .arg(QDir::toNativeSeparators(settings->fileName()),
                     why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}
