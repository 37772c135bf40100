/*
 * Turns a request string into engine segments and packs segments into binary frames.
 * requestSegments applies speed and pitch tags to the caller's voice and stamps each text run with
 * the values then in force, so the segments carry no separate prosody changes. speakFrame and
 * speakIsolatedFrame write a header with length 0, append their fields and have setLength fill in
 * the real length last.
 */
#include "reading/agent/request_segments.h"

#include "reading/agent/engine_protocol.h"
#include "reading/agent/inline_tags.h"
#include "reading/agent/prosody.h"

#include <cstddef>

using namespace EngineProtocol;

// voice is changed in place: a speed or pitch tag stays in force for a later request that is given
// the same object.
QList<EngineSegment> requestSegments(const QString& request, SpeakingVoice& voice) {
    QList<EngineSegment> segments;
    QList<qsizetype> offsets;
    const QList<SpeechSegment> parsed = parseInlineTags(request, &offsets);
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
            run.rate = espeakRateForSpeed(voice.speed);
            run.pitch = espeakPitchForPitch(voice.pitch);
            run.volume = voice.volume;
            run.voice = voice.voice;
            run.text = segment.text;
            // Counted in the request with its tags: in \spd=90\Hi the run starts at 8. putSegments
            // does not send it.
            run.textOffset = offsets.at(i);
            segments.append(run);
            break;
        }
        }
    }
    return segments;
}

namespace {

void putSegments(QByteArray& frame, const QList<EngineSegment>& segments) {
    // Marks count as segments too, and order matters: the host reports a word by its run's index
    // among all segments of the request.
    put(frame, uint32_t(segments.size()));
    for (const EngineSegment& segment : segments) {
        if (segment.isMark) {
            put(frame, uint32_t(Mark));
            put(frame, int32_t(segment.mark));
            continue;
        }
        put(frame, uint32_t(TextRun));
        put(frame, int32_t(segment.rate));
        put(frame, int32_t(segment.pitch));
        put(frame, int32_t(segment.volume));
        const QByteArray voice = segment.voice.toUtf8();
        putBytes(frame, voice.constData(), uint32_t(voice.size()));
        // Converted first because the size sent is in UTF-8 bytes, not QString units: é is one
        // unit but two bytes.
        const QByteArray text = segment.text.toUtf8();
        putBytes(frame, text.constData(), uint32_t(text.size()));
    }
}

void setLength(QByteArray& frame) {
    // The header is not counted: a Speak frame without segments has length 8, for the id and the
    // segment count.
    const uint32_t length = uint32_t(frame.size() - qsizetype(sizeof(FrameHeader)));
    std::memcpy(frame.data() + offsetof(FrameHeader, length), &length, sizeof length);
}

} // namespace

QByteArray speakFrame(uint32_t id, const QList<EngineSegment>& segments) {
    QByteArray frame;
    put(frame, FrameHeader{Speak, 0});
    put(frame, id);
    putSegments(frame, segments);
    setLength(frame);
    return frame;
}

QByteArray speakIsolatedFrame(const QList<IsolatedRequest>& requests) {
    QByteArray frame;
    put(frame, FrameHeader{SpeakIsolated, 0});
    put(frame, uint32_t(requests.size()));
    for (const IsolatedRequest& request : requests) {
        put(frame, request.id);
        // A silent request still carries its segments, since the engine has to speak them to reach
        // the same state.
        put(frame, request.silent ? uint32_t(Silent) : uint32_t(0));
        putSegments(frame, request.segments);
    }
    setLength(frame);
    return frame;
}
