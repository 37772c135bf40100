// vocalibrum-speech: the speech engine in a process of its own, so that an engine crash never takes
// the program with it. Requests arrive framed on stdin; samples, marks and end records leave on stdout.
// "--list-voices" prints the engine's voices, one "name<TAB>identifier<TAB>language" line each.

#include "reading/agent/engine_protocol.h"
#include "reading/agent/host/input_reader.h"
#include "reading/agent/host/request_queue.h"
#include "reading/agent/host/synthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int listVoices() {
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0)
        return 1;
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        // languages: a priority byte, then the language name.
        const char* language = (*voice)->languages ? (*voice)->languages + 1 : "";
        std::printf("%s\t%s\t%s\n", (*voice)->name ? (*voice)->name : "",
                    (*voice)->identifier ? (*voice)->identifier : "", language);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--list-voices") == 0)
        return listVoices();

    // A vanished agent shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);

    RequestQueue queue;
    Synthesizer synthesizer(STDOUT_FILENO, queue);
    const int sampleRate = synthesizer.initialize();
    if (sampleRate <= 0) {
        std::fprintf(stderr, "vocalibrum-speech: the speech engine did not start\n");
        return 2;
    }
    std::string ready;
    EngineProtocol::put(ready, EngineProtocol::FrameHeader{EngineProtocol::Ready, sizeof(uint32_t)});
    EngineProtocol::put(ready, uint32_t(sampleRate));
    if (write(STDOUT_FILENO, ready.data(), ready.size()) != ssize_t(ready.size()))
        return 1;

    std::thread reader([&queue] { readRequests(STDIN_FILENO, queue); });
    reader.detach();
    while (auto request = queue.pop()) {
        if (!(request->isolated ? synthesizer.runIsolated(*request) : synthesizer.run(*request)))
            break;
    }
    // The detached reader may still block in read() on the queue: returning would destroy the queue
    // under it (and run static teardown beside it), so the process ends here.
    std::_Exit(0);
}
