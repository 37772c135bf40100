#pragma once

#include "reading/agent/engine_segment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// A request with inline tags as the engine takes it: text runs with the voice's prosody, bookmarks.
// The speed and pitch tags change voice for the rest of the request and after it.
QList<EngineSegment> RequestSegments(const QString& request, SpeakingVoice& voice);

// The Speak frame of the engine host's protocol carrying the segments; SpeakIsolated when isolated.
QByteArray SpeakFrame(uint32_t id, const QList<EngineSegment>& segments, bool isolated = false);
