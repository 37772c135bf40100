#pragma once

#include <QString>

// What the agent tells the user, each at most once in its lifetime.
namespace AgentNotices {
inline const QString EngineRestarted =
    QStringLiteral("Речевой движок перезапущен после сбоя; чтение продолжается со следующего фрагмента.");
inline const QString NoAudioDevice = QStringLiteral(
    "Звуковое устройство недоступно: речь идёт без звука, чтение продолжается в обычном темпе.");
inline const QString EngineFailed = QStringLiteral("Речевой движок не запустился: речь недоступна.");
} // namespace AgentNotices
