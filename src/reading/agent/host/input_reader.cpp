#include "reading/agent/host/input_reader.h"

#include "reading/agent/engine_protocol.h"
#include "reading/agent/host/request_queue.h"

#include <cerrno>
#include <string>
#include <unistd.h>

using namespace EngineProtocol;

namespace {

bool ParseSegments(Reader& reader, HostRequest& request) {
    uint32_t count = 0;
    if (!reader.Take(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        HostSegment segment;
        if (!reader.Take(segment.kind))
            return false;
        if (segment.kind == TextRun) {
            const char* bytes = nullptr;
            uint32_t size = 0;
            if (!reader.Take(segment.rate) || !reader.Take(segment.pitch) || !reader.Take(segment.volume))
                return false;
            if (!reader.TakeBytes(bytes, size))
                return false;
            segment.voice.assign(bytes, size);
            if (!reader.TakeBytes(bytes, size))
                return false;
            segment.text.assign(bytes, size);
        } else if (segment.kind == Mark) {
            if (!reader.Take(segment.mark))
                return false;
        } else {
            return false;
        }
        request.segments.push_back(std::move(segment));
    }
    return true;
}

bool ParseSpeak(Reader& reader, HostRequest& request) {
    return reader.Take(request.id) && ParseSegments(reader, request);
}

bool ParseIsolated(Reader& reader, HostRequest& request) {
    uint32_t count = 0;
    if (!reader.Take(count) || count == 0)
        return false;
    request.isolated = true;
    for (uint32_t i = 0; i < count; ++i) {
        HostRequest member;
        uint32_t flags = 0;
        if (!reader.Take(member.id) || !reader.Take(flags) || !ParseSegments(reader, member))
            return false;
        member.silent = (flags & Silent) != 0;
        request.group.push_back(std::move(member));
    }
    // The group goes by its first request's id, in the queue and in Failed.
    request.id = request.group.front().id;
    return true;
}

// False when the stream is broken.
bool Dispatch(uint32_t type, const char* payload, size_t size, RequestQueue& queue) {
    Reader reader(payload, size);
    if (type == Speak || type == SpeakIsolated) {
        HostRequest request;
        if (!(type == Speak ? ParseSpeak(reader, request) : ParseIsolated(reader, request)))
            return false;
        queue.Push(std::move(request));
        return true;
    }
    if (type == Cancel) {
        uint32_t id = 0;
        if (!reader.Take(id))
            return false;
        queue.CancelUpTo(id);
        return true;
    }
    return false;
}

} // namespace

void ReadRequests(int fd, RequestQueue& queue) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        buffer.append(chunk, size_t(got));
        size_t pos = 0;
        bool broken = false;
        while (buffer.size() - pos >= sizeof(FrameHeader)) {
            FrameHeader header;
            std::memcpy(&header, buffer.data() + pos, sizeof header);
            if (header.length > kMaxFrameLength) {
                broken = true;
                break;
            }
            if (buffer.size() - pos - sizeof header < header.length)
                break;
            if (!Dispatch(header.type, buffer.data() + pos + sizeof header, header.length, queue)) {
                broken = true;
                break;
            }
            pos += sizeof header + header.length;
        }
        if (broken)
            break;
        buffer.erase(0, pos);
    }
    queue.Close();
}
