#pragma once

#include "reading/agent/audio_output.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <functional>

// Consumes samples at real-time pace times `pace`, as a device would, and plays nothing.
class NullAudioOutput : public AudioOutput {
public:
    // Sees the samples as they are played, in order; may be empty.
    using PlayedTap = std::function<void(const qint16* samples, qint64 count)>;

    NullAudioOutput(int sampleRate, double pace, PlayedTap playedTap = {});
    qint64 freeSamples() override;
    qint64 write(const qint16* samples, qint64 count) override;
    qint64 playedSamples() override;
    bool failed() const override { return false; }
    void suspend() override;
    void resume() override;

private:
    void advance();

    double samplesPerMs_;
    qint64 capacity_;
    qint64 written_ = 0;
    double played_ = 0;
    QElapsedTimer clock_;
    qint64 lastMs_ = 0;
    bool suspended_ = false;
    PlayedTap playedTap_;
    QByteArray held_; // written and not played yet, kept for the tap only
    qint64 tapped_ = 0;
};
