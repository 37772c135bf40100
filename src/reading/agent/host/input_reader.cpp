/*
 * Reads request frames from a descriptor and feeds them to a RequestQueue. readRequests() gathers
 * bytes until a frame is whole, dispatch() picks the parser by the frame's type, and the parsers
 * fill a HostRequest field by field through a Reader. A field that is missing or unknown comes
 * back as false through all of them and ends the reading for good, with no attempt to find the
 * next frame.
 */
#include "reading/agent/host/input_reader.h"

#include "reading/agent/engine_protocol.h"
#include "reading/agent/host/request_queue.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

using namespace EngineProtocol;

namespace {

// Appends the segments in the order sent. The count is not used to reserve memory, so one larger
// than the payload can bear simply fails at the first missing field. After a failure the request
// may hold some segments and must be dropped.
bool parseSegments(Reader& reader, HostRequest& request) {
    uint32_t count = 0;
    if (!reader.take(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        HostSegment segment;
        if (!reader.take(segment.kind))
            return false;
        if (segment.kind == TextRun) {
            const char* bytes = nullptr;
            uint32_t size = 0;
            if (!reader.take(segment.rate) || !reader.take(segment.pitch) || !reader.take(segment.volume))
                return false;
            if (!reader.takeBytes(bytes, size))
                return false;
            // Copied, because bytes points into the reader's buffer, which changes after the frame
            // is handled.
            segment.voice.assign(bytes, size);
            if (!reader.takeBytes(bytes, size))
                return false;
            segment.text.assign(bytes, size);
        } else if (segment.kind == Mark) {
            if (!reader.take(segment.mark))
                return false;
        } else {
            return false;
        }
        request.segments.push_back(std::move(segment));
    }
    return true;
}

bool parseSpeak(Reader& reader, HostRequest& request) {
    return reader.take(request.id) && parseSegments(reader, request);
}

// Fills one queue entry whose members sit in group. An empty group is refused, as its first member
// has to supply the id.
bool parseIsolated(Reader& reader, HostRequest& request) {
    uint32_t count = 0;
    if (!reader.take(count) || count == 0)
        return false;
    request.isolated = true;
    for (uint32_t i = 0; i < count; ++i) {
        HostRequest member;
        uint32_t flags = 0;
        if (!reader.take(member.id) || !reader.take(flags) || !parseSegments(reader, member))
            return false;
        member.silent = (flags & Silent) != 0;
        request.group.push_back(std::move(member));
    }
    // The group goes by its first request's id, in the queue and in Failed.
    request.id = request.group.front().id;
    return true;
}

// False when the stream is broken.
bool dispatch(uint32_t type, const char* payload, size_t size, RequestQueue& queue) {
    Reader reader(payload, size);
    if (type == Speak || type == SpeakIsolated) {
        HostRequest request;
        if (!(type == Speak ? parseSpeak(reader, request) : parseIsolated(reader, request)))
            return false;
        // Pushed only once the whole payload has parsed, so a half-read request does not reach the
        // queue.
        queue.push(std::move(request));
        return true;
    }
    if (type == Cancel) {
        uint32_t id = 0;
        if (!reader.take(id))
            return false;
        queue.cancelUpTo(id);
        return true;
    }
    return false;
}

} // namespace

void readRequests(int fd, RequestQueue& queue) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        // Waits for input alone: a read blocked on the socket, which is stdout too, would also be woken
        // every time the agent takes some of the output (thousands of times a minute in an export).
        pollfd input{fd, POLLIN, 0};
        if (poll(&input, 1, -1) < 0 && errno == EINTR)
            continue;
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of input and a negative value a failed read; both end the loop.
        if (got <= 0)
            break;
        buffer.append(chunk, size_t(got));
        size_t pos = 0;
        bool broken = false;
        // One read may bring several frames or only part of one. With the 8-byte header and a
        // length of 4, a frame is handled once 12 bytes are there; at 11 it waits for the next
        // read.
        while (buffer.size() - pos >= sizeof(FrameHeader)) {
            FrameHeader header;
            // Copied out rather than cast, since a frame may begin at an offset not aligned for
            // its integers.
            std::memcpy(&header, buffer.data() + pos, sizeof header);
            if (header.length > kMaxFrameLength) {
                broken = true;
                break;
            }
            if (buffer.size() - pos - sizeof header < header.length)
                break;
            if (!dispatch(header.type, buffer.data() + pos + sizeof header, header.length, queue)) {
                broken = true;
                break;
            }
            pos += sizeof header + header.length;
        }
        if (broken)
            break;
        // Drops the handled frames together, once per read, leaving a frame begun at the front for
        // the next chunk to complete.
        buffer.erase(0, pos);
    }
    // Reached from each way out of the loop, so the queue learns that no more requests will come
    // from here.
    queue.close();
}
