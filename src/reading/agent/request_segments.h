#pragma once

#include "reading/agent/speech_engine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The voice a character speaks with: its engine voice and volume, and the speed and pitch that the
// tags of its requests have set so far (they last from request to request).
struct SpeakingVoice {
    QString voice;
    int volume = 100; // the engine's scale, 100 normal
    int speed = 70;
    int pitch = 80;
};

// A request with inline tags as the engine takes it: text runs with the voice's prosody, bookmarks.
// The speed and pitch tags change voice for the rest of the request and after it.
QList<EngineSegment> RequestSegments(const QString& request, SpeakingVoice& voice);

// The Speak frame of the engine host's protocol carrying the segments; SpeakIsolated when isolated.
QByteArray SpeakFrame(uint32_t id, const QList<EngineSegment>& segments, bool isolated = false);
