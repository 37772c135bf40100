#pragma once

#include "reading/agent/audio_output.h"

#include <memory>
#include <optional>

class QAudioSink;
class QIODevice;

// The system's default audio output: one QAudioSink kept open across requests, in push mode.
class SystemAudioOutput : public AudioOutput {
public:
    explicit SystemAudioOutput(int sampleRate);
    ~SystemAudioOutput() override;
    // False when no device opens; the output is then unusable.
    bool open();
    qint64 freeSamples() override;
    qint64 write(const qint16* samples, qint64 count) override;
    qint64 playedSamples() override;
    bool failed() const override;
    void suspend() override;
    void resume() override;

private:
    int sampleRate_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    qint64 writtenBytes_ = 0;
    char owedByte_ = 0;
    bool hasOwedByte_ = false;
    std::optional<qint64> suspendedAt_; // played samples when suspended
};
