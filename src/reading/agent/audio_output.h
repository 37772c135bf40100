#pragma once

#include <QtGlobal>

// Where the agent's samples go: 16-bit mono at the engine's rate. Fed from a timer, never stopped
// between requests.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // How many samples write() takes now without blocking.
    virtual qint64 freeSamples() = 0;
    // Returns how many samples were taken.
    virtual qint64 write(const qint16* samples, qint64 count) = 0;
    // Samples of all written so far that have been played.
    virtual qint64 playedSamples() = 0;
    // The output broke (device gone); the agent falls back to the null output.
    virtual bool failed() const = 0;
    // Holds playback at once, keeping what it has been given, until resume(): meanwhile playedSamples()
    // stands still. An output without a listener (a file) has nothing to hold.
    virtual void suspend() {}
    virtual void resume() {}
};
