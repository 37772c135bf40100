/*
 * Finds the engine voice for a mode id by walking a small table without regard to letter case, and
 * throws an error naming the id when no row matches.
 */
#include "reading/agent/tts_modes.h"

#include "core/runtime_error.h"

QString voiceForTtsMode(const QString& modeId) {
    static const struct {
        QString id;
        QString voice;
    } modes[] = {
        {kRussianTtsModeId, QStringLiteral("ru")},
    };
    for (const auto& mode : modes) {
        if (mode.id.compare(modeId, Qt::CaseInsensitive) == 0)
            return mode.voice;
    }
    throw RuntimeError(RuntimeError::InvalidPropertyValue,
                       QStringLiteral("Недопустимое значение свойства: TTSModeID %1").arg(modeId));
}
