#pragma once

#include <QString>

// What the agent tells the user in words.
namespace AgentNotices {
// Told once for the agent's life.
inline const QString EngineRestarted =
    QStringLiteral("Речевой движок перезапущен после сбоя; чтение продолжается со следующего фрагмента.");
// Told once each time the sound goes, and once each time it comes back.
inline const QString NoAudioDevice = QStringLiteral(
    "Звуковое устройство недоступно: речь идёт без звука, чтение продолжается в обычном темпе.");
inline const QString SoundRestored = QStringLiteral("Звуковое устройство снова доступно: речь слышна.");
// Told once for each voice.
inline QString unknownVoice(const QString& voice) {
    return QStringLiteral("Голоса «%1» из свойств агента нет среди голосов речевого движка; "
                          "речь идёт голосом по умолчанию.")
        .arg(voice);
}
// Reasons of AgentCharacter::speechFailed.
inline const QString EngineFailed = QStringLiteral("Речевой движок не запустился: речь недоступна.");
inline const QString EngineCrashesOnEveryRequest =
    QStringLiteral("Речевой движок давал сбой на нескольких фрагментах подряд, ничего не прозвучало: "
                   "чтение остановлено. Проверьте голос в свойствах агента.");
} // namespace AgentNotices
