#include "reading/agent/null_audio_output.h"

#include <algorithm>
#include <utility>

namespace {
// Like a device buffer: about 120 ms of audio, scaled with the pace so that a fast pace is not held
// back by the feeding timer.
constexpr double kBufferSeconds = 0.12;
} // namespace

NullAudioOutput::NullAudioOutput(int sampleRate, double pace, PlayedTap playedTap)
    : samplesPerMs_(sampleRate * std::max(pace, 0.001) / 1000.0)
    , capacity_(qint64(sampleRate * kBufferSeconds * std::max(pace, 1.0)))
    , playedTap_(std::move(playedTap)) {
    clock_.start();
}

void NullAudioOutput::advance() {
    const qint64 now = clock_.elapsed();
    // Time with nothing to play earns no credit: an empty buffer plays nothing; nor does a held one.
    if (!suspended_)
        played_ = std::min(double(written_), played_ + double(now - lastMs_) * samplesPerMs_);
    lastMs_ = now;
    if (!playedTap_)
        return;
    const qint64 due = qint64(played_) - tapped_;
    if (due <= 0)
        return;
    playedTap_(reinterpret_cast<const qint16*>(held_.constData()), due);
    held_.remove(0, qsizetype(due) * qsizetype(sizeof(qint16)));
    tapped_ += due;
}

void NullAudioOutput::suspend() {
    advance();
    suspended_ = true;
}

void NullAudioOutput::resume() {
    advance();
    suspended_ = false;
}

qint64 NullAudioOutput::freeSamples() {
    advance();
    return std::max<qint64>(0, capacity_ - (written_ - qint64(played_)));
}

qint64 NullAudioOutput::write(const qint16* samples, qint64 count) {
    advance();
    if (playedTap_)
        held_.append(reinterpret_cast<const char*>(samples), qsizetype(count) * qsizetype(sizeof(qint16)));
    written_ += count;
    return count;
}

qint64 NullAudioOutput::playedSamples() {
    advance();
    return qint64(played_);
}
