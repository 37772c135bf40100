#include "reading/agent/request_segments.h"

#include "reading/agent/engine_protocol.h"
#include "reading/agent/inline_tags.h"
#include "reading/agent/prosody.h"

#include <cstddef>

using namespace EngineProtocol;

QList<EngineSegment> RequestSegments(const QString& request, SpeakingVoice& voice) {
    QList<EngineSegment> segments;
    QList<qsizetype> offsets;
    const QList<SpeechSegment> parsed = ParseInlineTags(request, &offsets);
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        const SpeechSegment& segment = parsed.at(i);
        switch (segment.kind) {
        case SpeechSegment::Kind::Speed:
            voice.speed = segment.value;
            break;
        case SpeechSegment::Kind::Pitch:
            voice.pitch = segment.value;
            break;
        case SpeechSegment::Kind::Mark: {
            EngineSegment mark;
            mark.isMark = true;
            mark.mark = segment.value;
            segments.append(mark);
            break;
        }
        case SpeechSegment::Kind::Text: {
            EngineSegment run;
            run.rate = EspeakRateForSpeed(voice.speed);
            run.pitch = EspeakPitchForPitch(voice.pitch);
            run.volume = voice.volume;
            run.voice = voice.voice;
            run.text = segment.text;
            run.textOffset = offsets.at(i);
            segments.append(run);
            break;
        }
        }
    }
    return segments;
}

namespace {

void PutSegments(QByteArray& frame, const QList<EngineSegment>& segments) {
    Put(frame, uint32_t(segments.size()));
    for (const EngineSegment& segment : segments) {
        if (segment.isMark) {
            Put(frame, uint32_t(Mark));
            Put(frame, int32_t(segment.mark));
            continue;
        }
        Put(frame, uint32_t(TextRun));
        Put(frame, int32_t(segment.rate));
        Put(frame, int32_t(segment.pitch));
        Put(frame, int32_t(segment.volume));
        const QByteArray voice = segment.voice.toUtf8();
        PutBytes(frame, voice.constData(), uint32_t(voice.size()));
        const QByteArray text = segment.text.toUtf8();
        PutBytes(frame, text.constData(), uint32_t(text.size()));
    }
}

void SetLength(QByteArray& frame) {
    const uint32_t length = uint32_t(frame.size() - qsizetype(sizeof(FrameHeader)));
    std::memcpy(frame.data() + offsetof(FrameHeader, length), &length, sizeof length);
}

} // namespace

QByteArray SpeakFrame(uint32_t id, const QList<EngineSegment>& segments) {
    QByteArray frame;
    Put(frame, FrameHeader{Speak, 0});
    Put(frame, id);
    PutSegments(frame, segments);
    SetLength(frame);
    return frame;
}

QByteArray SpeakIsolatedFrame(const QList<IsolatedRequest>& requests) {
    QByteArray frame;
    Put(frame, FrameHeader{SpeakIsolated, 0});
    Put(frame, uint32_t(requests.size()));
    for (const IsolatedRequest& request : requests) {
        Put(frame, request.id);
        Put(frame, request.silent ? uint32_t(Silent) : uint32_t(0));
        PutSegments(frame, request.segments);
    }
    SetLength(frame);
    return frame;
}
