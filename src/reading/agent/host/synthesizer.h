#pragma once

#include <cstdint>
#include <string>

class RequestQueue;
struct HostRequest;

// Replaces the C0 control characters (U+0000-U+001F) of UTF-8 text by spaces: U+0001 starts an engine
// command even in plain text. Such bytes never occur inside a multi-byte sequence.
std::string withoutControlCharacters(std::string text);

// Counts UTF-16 code units of a UTF-8 text up to a code point, as the agent counts its text. Made for
// positions that mostly go forward: each call walks on from the last one.
class Utf16Counter {
public:
    explicit Utf16Counter(const std::string* text = nullptr)
        : text_(text) {}
    // The UTF-16 offset of code point `codePoint`, or of the text's end when it lies beyond.
    uint32_t offsetOf(uint32_t codePoint);
    // UTF-16 code units of the `count` code points from the one offsetOf was last asked for.
    uint32_t unitsOf(uint32_t count) const;

private:
    // Walks on from the code point at byte by up to count code points; returns the bytes walked and
    // adds the code points and UTF-16 units walked.
    size_t walk(size_t byte, uint32_t count, uint32_t& codePoints, uint32_t& units) const;

    const std::string* text_;
    size_t byte_ = 0;
    uint32_t codePoint_ = 0;
    uint32_t offset_ = 0;
};

// Drives the engine on the calling thread: every espeak call of the host is made from here.
class Synthesizer {
public:
    Synthesizer(int outputFd, const RequestQueue& queue);
    // The engine's sample rate, or 0 when it could not start.
    int initialize();
    // Speaks one request, writing its samples, marks and end record; false when the output is gone.
    bool run(const HostRequest& request);
    // Speaks an isolated group in a child process that starts from the engine's state as it was before
    // anything was spoken, and writes Failed when the child dies.
    bool runIsolated(const HostRequest& request);

    // The engine's callback: false aborts the synthesis. events is the engine's list for this buffer,
    // ended by its terminator; may be null.
    bool onSamples(const short* samples, int count, const void* events);

private:
    bool writeWords(const void* events);
    bool writeSamples(const short* samples, int count);
    bool writeFrame(uint32_t type, const std::string& payload);
    bool flush();
    bool runGroup(const HostRequest& request);

    int outputFd_;
    const RequestQueue& queue_;
    uint32_t requestId_ = 0;
    uint64_t sampleCount_ = 0;
    uint64_t lastVoiced_ = 0;
    bool outputLost_ = false;
    std::string voice_;
    bool batching_ = false;
    bool silent_ = false;
    std::string batch_;
    // Where in batch_ the Samples frame being added to begins; npos when the batch ends otherwise.
    size_t openSamples_ = std::string::npos;
    // The text run being spoken: its index among the request's segments, its text as the engine has it,
    // and the request's sample count when it began.
    uint32_t runIndex_ = 0;
    std::string runText_;
    uint64_t runBase_ = 0;
    Utf16Counter runOffsets_;
};
