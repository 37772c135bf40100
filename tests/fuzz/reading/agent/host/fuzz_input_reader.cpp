// The engine host's side of the framing: readRequests on any byte stream, cut into reads of any sizes.
// The requests it queues are exactly those a plain reading of the whole stream finds (a Speak frame's
// request, a SpeakIsolated frame's group, minus those a Cancel frame abandons), up to the first frame
// that breaks the stream.
//
// Input: one byte choosing the cuts, then the stream. The reads are cut deterministically: the stream
// goes through a packet socket, one packet per read.

#include "reading/agent/engine_protocol.h"
#include "reading/agent/host/input_reader.h"
#include "reading/agent/host/request_queue.h"
#include "support/fuzzing.h"

#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace EngineProtocol;

namespace {

// The stream read as a whole, independently of the host's reader.
struct Expected {
    std::vector<HostRequest> requests;
    uint32_t cancelledUpTo = 0;
};

bool parseSegments(Reader& reader, HostRequest& request) {
    uint32_t count = 0;
    if (!reader.take(count))
        return false;
    while (count-- > 0) {
        HostSegment segment;
        if (!reader.take(segment.kind))
            return false;
        if (segment.kind == Mark) {
            if (!reader.take(segment.mark))
                return false;
        } else if (segment.kind == TextRun) {
            const char* voice = nullptr;
            const char* text = nullptr;
            uint32_t voiceSize = 0;
            uint32_t textSize = 0;
            if (!reader.take(segment.rate) || !reader.take(segment.pitch) || !reader.take(segment.volume) ||
                !reader.takeBytes(voice, voiceSize) || !reader.takeBytes(text, textSize))
                return false;
            segment.voice.assign(voice, voiceSize);
            segment.text.assign(text, textSize);
        } else {
            return false;
        }
        request.segments.push_back(std::move(segment));
    }
    return true;
}

Expected readWhole(const std::string& stream) {
    Expected expected;
    size_t pos = 0;
    while (stream.size() - pos >= sizeof(FrameHeader)) {
        FrameHeader header;
        std::memcpy(&header, stream.data() + pos, sizeof header);
        if (header.length > kMaxFrameLength || stream.size() - pos - sizeof header < header.length)
            break;
        Reader reader(stream.data() + pos + sizeof header, header.length);
        if (header.type == Speak) {
            HostRequest request;
            if (!reader.take(request.id) || !parseSegments(reader, request))
                break;
            expected.requests.push_back(std::move(request));
        } else if (header.type == SpeakIsolated) {
            // A group of at least one request, known by its first request's id.
            HostRequest group;
            group.isolated = true;
            uint32_t count = 0;
            if (!reader.take(count) || count == 0)
                break;
            bool whole = true;
            for (uint32_t i = 0; i < count && whole; ++i) {
                HostRequest member;
                uint32_t flags = 0;
                whole = reader.take(member.id) && reader.take(flags) && parseSegments(reader, member);
                member.silent = (flags & Silent) != 0;
                group.group.push_back(std::move(member));
            }
            if (!whole)
                break;
            group.id = group.group.front().id;
            expected.requests.push_back(std::move(group));
        } else if (header.type == Cancel) {
            uint32_t id = 0;
            if (!reader.take(id))
                break;
            expected.cancelledUpTo = std::max(expected.cancelledUpTo, id);
        } else {
            break;
        }
        pos += sizeof header + header.length;
    }
    return expected;
}

bool same(const HostSegment& a, const HostSegment& b) {
    return a.kind == b.kind && a.rate == b.rate && a.pitch == b.pitch && a.volume == b.volume &&
           a.voice == b.voice && a.text == b.text && a.mark == b.mark;
}

bool same(const HostRequest& a, const HostRequest& b) {
    if (a.id != b.id || a.isolated != b.isolated || a.silent != b.silent ||
        a.segments.size() != b.segments.size() || a.group.size() != b.group.size())
        return false;
    for (size_t i = 0; i < a.segments.size(); ++i) {
        if (!same(a.segments[i], b.segments[i]))
            return false;
    }
    for (size_t i = 0; i < a.group.size(); ++i) {
        if (!same(a.group[i], b.group[i]))
            return false;
    }
    return true;
}

// Sizes of the reads: all at once, or pieces of 1 to 64 bytes from a small generator.
std::vector<size_t> readSizes(uint8_t choice, size_t total) {
    std::vector<size_t> cuts;
    if (choice == 0) {
        cuts.push_back(total);
        return cuts;
    }
    uint32_t state = choice;
    for (size_t done = 0; done < total;) {
        state = state * 1103515245u + 12345u;
        const size_t piece = std::min<size_t>(total - done, 1 + (state >> 16) % 64);
        cuts.push_back(piece);
        done += piece;
    }
    return cuts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000)
        return -1;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<size_t> cuts = readSizes(data[0], stream.size());

    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets) != 0)
        fuzzFail(__FILE__, __LINE__, "socketpair", QString());
    std::thread writer([&] {
        size_t pos = 0;
        for (const size_t cut : cuts) {
            // The reader stops at a broken frame and closes its end: the rest is not wanted.
            if (send(sockets[1], stream.data() + pos, cut, MSG_NOSIGNAL) != ssize_t(cut))
                break;
            pos += cut;
        }
        close(sockets[1]);
    });
    RequestQueue queue;
    readRequests(sockets[0], queue);
    close(sockets[0]);
    writer.join();

    std::vector<HostRequest> queued;
    while (auto request = queue.pop())
        queued.push_back(std::move(*request));
    const Expected expected = readWhole(stream);
    std::vector<const HostRequest*> live;
    for (const HostRequest& request : expected.requests) {
        if (request.id > expected.cancelledUpTo)
            live.push_back(&request);
    }
    FUZZ_CHECK(queued.size() == live.size(),
               QStringLiteral("%1 requests queued, %2 in the stream").arg(queued.size()).arg(live.size()));
    for (size_t i = 0; i < live.size(); ++i)
        FUZZ_CHECK(same(queued[i], *live[i]), QStringLiteral("request %1 differs").arg(i));
    return 0;
}
