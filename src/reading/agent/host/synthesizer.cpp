#include "reading/agent/host/synthesizer.h"

#include "reading/agent/engine_protocol.h"
#include "reading/agent/host/request_queue.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace EngineProtocol;

namespace {

Synthesizer* current = nullptr;

int engineCallback(short* samples, int count, espeak_EVENT* events) {
    return current->onSamples(samples, count, events) ? 0 : 1;
}

// Samples quieter than this count as the pause around speech, not as speech.
constexpr int kVoicedThreshold = 64;

// Length of the engine's callback buffers; short buffers bring the first samples sooner.
constexpr int kBufferMs = 40;
// What an isolated request's copy of the engine gathers before it writes: a few writes per chunk, each
// read by the agent in one piece.
constexpr size_t kBatchBytes = 256 * 1024;

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

std::string withoutControlCharacters(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return text;
}

size_t Utf16Counter::walk(size_t byte, uint32_t count, uint32_t& codePoints, uint32_t& units) const {
    const std::string& text = *text_;
    for (uint32_t walked = 0; walked < count && byte < text.size(); ++walked) {
        const auto lead = static_cast<unsigned char>(text[byte]);
        // A code point beyond the basic plane takes a surrogate pair.
        units += lead >= 0xF0 ? 2 : 1;
        ++codePoints;
        ++byte;
        while (byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80)
            ++byte;
    }
    return byte;
}

uint32_t Utf16Counter::offsetOf(uint32_t codePoint) {
    if (!text_)
        return 0;
    if (codePoint < codePoint_) {
        byte_ = 0;
        codePoint_ = 0;
        offset_ = 0;
    }
    byte_ = walk(byte_, codePoint - codePoint_, codePoint_, offset_);
    return offset_;
}

uint32_t Utf16Counter::unitsOf(uint32_t count) const {
    if (!text_)
        return 0;
    uint32_t codePoints = 0, units = 0;
    walk(byte_, count, codePoints, units);
    return units;
}

Synthesizer::Synthesizer(int outputFd, const RequestQueue& queue)
    : outputFd_(outputFd)
    , queue_(queue) {}

int Synthesizer::initialize() {
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMs, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        return 0;
    current = this;
    espeak_SetSynthCallback(&engineCallback);
    return rate;
}

bool Synthesizer::onSamples(const short* samples, int count, const void* events) {
    if (outputLost_ || queue_.cancelled(requestId_))
        return false;
    // An isolated copy's speech goes to a file: nobody follows its words.
    if (events && !batching_ && !writeWords(events)) {
        outputLost_ = true;
        return false;
    }
    if (samples && count > 0 && !writeSamples(samples, count)) {
        outputLost_ = true;
        return false;
    }
    return true;
}

bool Synthesizer::writeWords(const void* list) {
    for (auto* event = static_cast<const espeak_EVENT*>(list); event->type != espeakEVENT_LIST_TERMINATED;
         ++event) {
        if (event->type != espeakEVENT_WORD || event->text_position < 1)
            continue;
        // The engine counts code points from 1; its lengths are rough (0 for some words, or running
        // into the next), so the agent takes the start for sure and the length as a hint.
        const uint32_t first = uint32_t(event->text_position - 1);
        const uint32_t start = runOffsets_.offsetOf(first);
        const uint32_t length = runOffsets_.unitsOf(uint32_t(std::max(event->length, 0)));
        std::string payload;
        put(payload, requestId_);
        put(payload, runIndex_);
        put(payload, start);
        put(payload, length);
        put(payload, runBase_ + uint64_t(std::max(event->sample, 0)));
        if (!writeFrame(WordReached, payload))
            return false;
    }
    return true;
}

bool Synthesizer::writeSamples(const short* samples, int count) {
    // The last loud sample is found from the end: a buffer of speech has one within its last few.
    for (int i = count - 1; i >= 0; --i) {
        if (std::abs(samples[i]) > kVoicedThreshold) {
            lastVoiced_ = sampleCount_ + uint64_t(i) + 1;
            break;
        }
    }
    sampleCount_ += uint64_t(count);
    const size_t bytes = size_t(count) * sizeof(short);
    if (batching_ && !silent_) {
        // Straight into the batch, and into the batch's last frame when that holds this request's
        // samples: the agent then takes one frame per batch rather than one per engine buffer.
        if (openSamples_ == std::string::npos) {
            openSamples_ = batch_.size();
            put(batch_, FrameHeader{Samples, uint32_t(sizeof requestId_)});
            put(batch_, requestId_);
        }
        FrameHeader header;
        std::memcpy(&header, batch_.data() + openSamples_, sizeof header);
        header.length += uint32_t(bytes);
        std::memcpy(batch_.data() + openSamples_, &header, sizeof header);
        batch_.append(reinterpret_cast<const char*>(samples), bytes);
        return batch_.size() < kBatchBytes || flush();
    }
    std::string payload;
    payload.reserve(sizeof requestId_ + bytes);
    put(payload, requestId_);
    payload.append(reinterpret_cast<const char*>(samples), bytes);
    return writeFrame(Samples, payload);
}

bool Synthesizer::writeFrame(uint32_t type, const std::string& payload) {
    if (silent_)
        return true;
    if (batching_) {
        openSamples_ = std::string::npos;
        put(batch_, FrameHeader{type, uint32_t(payload.size())});
        batch_ += payload;
        return batch_.size() < kBatchBytes || flush();
    }
    std::string frame;
    frame.reserve(sizeof(FrameHeader) + payload.size());
    put(frame, FrameHeader{type, uint32_t(payload.size())});
    frame += payload;
    return writeAll(outputFd_, frame.data(), frame.size());
}

bool Synthesizer::flush() {
    const bool written = writeAll(outputFd_, batch_.data(), batch_.size());
    batch_.clear();
    openSamples_ = std::string::npos;
    return written;
}

bool Synthesizer::run(const HostRequest& request) {
    requestId_ = request.id;
    sampleCount_ = 0;
    lastVoiced_ = 0;
    {
        std::string payload;
        put(payload, requestId_);
        // Sent at once rather than with the first block of samples: should the engine hang or the host
        // die before that block, the agent still knows which request it was on.
        if (!writeFrame(Started, payload) || (batching_ && !silent_ && !flush()))
            return false;
    }
    for (size_t index = 0; index < request.segments.size(); ++index) {
        const HostSegment& segment = request.segments[index];
        if (queue_.cancelled(requestId_))
            return true;
        if (segment.kind == TextRun) {
            if (!segment.voice.empty() && segment.voice != voice_ &&
                espeak_SetVoiceByName(segment.voice.c_str()) == EE_OK)
                voice_ = segment.voice;
            espeak_SetParameter(espeakRATE, segment.rate, 0);
            espeak_SetParameter(espeakPITCH, segment.pitch, 0);
            espeak_SetParameter(espeakVOLUME, segment.volume, 0);
            runText_ = withoutControlCharacters(segment.text);
            runIndex_ = uint32_t(index);
            runBase_ = sampleCount_;
            runOffsets_ = Utf16Counter(&runText_);
            espeak_Synth(runText_.c_str(), runText_.size() + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
            if (outputLost_)
                return false;
        } else if (segment.kind == Mark) {
            std::string payload;
            put(payload, requestId_);
            put(payload, int32_t(segment.mark));
            put(payload, lastVoiced_);
            if (!writeFrame(MarkReached, payload))
                return false;
        }
    }
    if (queue_.cancelled(requestId_))
        return true;
    std::string payload;
    put(payload, requestId_);
    put(payload, sampleCount_);
    return writeFrame(Done, payload);
}

bool Synthesizer::runGroup(const HostRequest& request) {
    for (const HostRequest& member : request.group) {
        silent_ = member.silent;
        const bool spoken = run(member);
        silent_ = false;
        // Each request's end goes out with it: should the copy die on the next one, this one counts.
        if (!spoken || (batching_ && !flush()))
            return false;
    }
    return true;
}

bool Synthesizer::runIsolated(const HostRequest& request) {
    // Loading a voice reads its files, and the dictionary's: done once here rather than in every copy.
    // It leaves nothing of what was spoken, so each copy still starts as fresh as the first.
    const HostSegment* first = nullptr;
    for (const HostRequest& member : request.group) {
        for (const HostSegment& segment : member.segments) {
            if (!first && segment.kind == TextRun)
                first = &segment;
        }
    }
    if (first && !first->voice.empty() && first->voice != voice_ &&
        espeak_SetVoiceByName(first->voice.c_str()) == EE_OK)
        voice_ = first->voice;
    const pid_t child = fork();
    if (child < 0)
        return runGroup(request);
    if (child == 0) {
        // Only this thread lives on in the child, and it touches nothing but the engine and the output.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A copy that dies says so through Failed; the C library's last words would only clutter the
        // terminal of a command line that reports the chunk itself.
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0)
            dup2(quiet, STDERR_FILENO);
        // Nobody listens to this speech as it comes: whole blocks rather than a write per callback.
        batching_ = true;
        _exit(runGroup(request) ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0;
    std::string payload;
    put(payload, request.id);
    return writeFrame(Failed, payload);
}
