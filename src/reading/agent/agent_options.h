#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class AudioOutput;
class EngineHostInAdvance;

// How the agent's sound leaves the program.
struct AgentOptions {
    enum class Output {
        System, // the system's audio through QAudioSink; the null output when no device opens
        Null,   // no device: samples consumed at pace times real time
    };
    Output output = Output::System;
    double nullPace = 1.0;
    // The engine host executable; empty means vocalibrum-speech next to the running executable.
    QString engineHostPath;
    // A host of that executable started beforehand, taken by the first start; may be null.
    std::shared_ptr<EngineHostInAdvance> hostInAdvance;
    // Where the agent keeps its own options (voice, volume); empty means the per-user default.
    QString settingsFile;
    // Sees every run of samples as it is handed to the output (measurements and tests); may be empty.
    std::function<void(const qint16* samples, qint64 count)> sampleTap;
    // Sees the samples that the null output plays, in order, as it plays them (tests); may be empty.
    std::function<void(const qint16* samples, qint64 count)> playedTap;
    // Opens the system's audio output at a sample rate, or gives null when no device opens; empty means
    // the real device through QAudioSink. After a failure it is tried again with each request that
    // starts while none is under way.
    std::function<std::unique_ptr<AudioOutput>(int sampleRate)> openSystemOutput;
    // An engine host that sends nothing for this long while the agent waits for it is taken for hung,
    // and restarted as if it had crashed. The host writes at least every few tens of milliseconds while
    // it speaks; it is not waited for while the agent's own queue is full (it then waits for us). A
    // starting host is given a few periods more.
    int engineWatchdogMs = 5000;
    // The largest request, in bytes of the engine's framing; 0 or more than the framing allows means
    // what it allows. A smaller one is for tests.
    qint64 requestLimitBytes = 0;
};
