#pragma once

#include <cstdint>
#include <string>

class RequestQueue;
struct HostRequest;

// Replaces the C0 control characters (U+0000-U+001F) of UTF-8 text by spaces: U+0001 starts an engine
// command even in plain text. Such bytes never occur inside a multi-byte sequence.
std::string WithoutControlCharacters(std::string text);

// Drives the engine on the calling thread: every espeak call of the host is made from here.
class Synthesizer {
public:
    Synthesizer(int outputFd, const RequestQueue& queue);
    // The engine's sample rate, or 0 when it could not start.
    int Initialize();
    // Speaks one request, writing its samples, marks and end record; false when the output is gone.
    bool Run(const HostRequest& request);
    // Speaks an isolated group in a child process that starts from the engine's state as it was before
    // anything was spoken, and writes Failed when the child dies.
    bool RunIsolated(const HostRequest& request);

    // The engine's callback: false aborts the synthesis.
    bool OnSamples(const short* samples, int count);

private:
    bool WriteSamples(const short* samples, int count);
    bool WriteFrame(uint32_t type, const std::string& payload);
    bool Flush();
    bool RunGroup(const HostRequest& request);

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
};
