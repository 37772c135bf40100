#pragma once

// The framing between the agent and its engine host (vocalibrum-speech). Both ends run on the same
// machine, so integers travel in native byte order. Every frame is a header (type, payload length)
// followed by the payload. Header-only and free of Qt: the host links only the engine.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace EngineProtocol {

// Agent to host.
enum Request : uint32_t {
    // u32 request id, u32 segment count, then segments: u32 kind and its fields.
    Speak = 1,
    // u32 request id: every request with this id or a lower one is abandoned.
    Cancel = 2,
    // A group of requests spoken in order by a copy of the engine made for them, from the state the
    // engine had when it had started: what they sound like depends on them alone, not on what the host
    // spoke before (the engine's state carries over from text to text), and an engine that dies on one
    // of them takes only the copy (Failed follows). u32 request count, then each request: u32 request id,
    // u32 flags (IsolatedFlags), u32 segment count, segments as in Speak.
    SpeakIsolated = 3,
};

enum IsolatedFlags : uint32_t {
    // Spoken only to bring the engine's state where it would be after it; nothing of it is sent.
    Silent = 1,
};

enum SegmentKind : uint32_t {
    // i32 rate (words per minute), i32 pitch (0-100), i32 volume (0-200), u32 length + voice name,
    // u32 length + UTF-8 text.
    TextRun = 1,
    // i32 bookmark number.
    Mark = 2,
};

// Host to agent.
enum Record : uint32_t {
    // u32 sample rate: the engine is up.
    Ready = 100,
    // u32 request id, then 16-bit mono samples.
    Samples = 101,
    // u32 request id, i32 bookmark number, u64 sample (within the request) where the text before the
    // mark stops sounding.
    MarkReached = 102,
    // u32 request id, u64 samples in the request.
    Done = 103,
    // u32 request id: synthesis of the request begins.
    Started = 104,
    // u32 request id, u32 index of the text run among the request's segments, u32 start and u32 length
    // of the word in UTF-16 code units of the run's text, u64 sample (within the request) where the word
    // begins to sound.
    WordReached = 105,
    // u32 id of an isolated group's first request: its copy of the engine died. Its requests without
    // Done were not spoken (the first of them is the one it died on).
    Failed = 106,
};

struct FrameHeader {
    uint32_t type;
    uint32_t length;
};

// A frame larger than this is a broken stream.
constexpr uint32_t kMaxFrameLength = 256u * 1024u * 1024u;

template <class Buffer, class T> void put(Buffer& buffer, T value) {
    buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class Buffer> void putBytes(Buffer& buffer, const char* data, uint32_t size) {
    put(buffer, size);
    buffer.append(data, size);
}

// Reads fields from a payload; every Take fails (returns false) once the payload is exhausted.
class Reader {
public:
    Reader(const char* data, size_t size)
        : data_(data)
        , size_(size) {}

    template <class T> bool take(T& value) {
        if (size_ - pos_ < sizeof value)
            return false;
        std::memcpy(&value, data_ + pos_, sizeof value);
        pos_ += sizeof value;
        return true;
    }

    // A length-prefixed byte string, pointing into the payload.
    bool takeBytes(const char*& bytes, uint32_t& size) {
        if (!take(size) || size_ - pos_ < size)
            return false;
        bytes = data_ + pos_;
        pos_ += size;
        return true;
    }

    const char* rest() const { return data_ + pos_; }
    size_t restSize() const { return size_ - pos_; }

private:
    const char* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace EngineProtocol
