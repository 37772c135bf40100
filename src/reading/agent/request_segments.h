#pragma once

#include "reading/agent/engine_segment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// A request with inline tags as the engine takes it: text runs with the voice's prosody, bookmarks.
// The speed and pitch tags change voice for the rest of the request and after it.
QList<EngineSegment> requestSegments(const QString& request, SpeakingVoice& voice);

// The Speak frame of the engine host's protocol carrying the segments.
QByteArray speakFrame(uint32_t id, const QList<EngineSegment>& segments);

// One request of an isolated group; a silent one only brings the engine's state on.
struct IsolatedRequest {
    uint32_t id = 0;
    bool silent = false;
    QList<EngineSegment> segments;
};
// The SpeakIsolated frame: the requests spoken in order by a fresh copy of the engine.
QByteArray speakIsolatedFrame(const QList<IsolatedRequest>& requests);
