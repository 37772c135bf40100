#include "reading/agent/system_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>

namespace {
// A small device buffer keeps Stop quick; the feeding timer tops it up every few milliseconds.
constexpr int kBufferMs = 120;
} // namespace

SystemAudioOutput::SystemAudioOutput(int sampleRate)
    : sampleRate_(sampleRate) {}

SystemAudioOutput::~SystemAudioOutput() {
    if (sink_)
        sink_->stop();
}

namespace {
// Tearing down the sound server connection at process exit sometimes aborts inside the sound library
// ("io_events_please_scan == 0" in its main loop) after the program's own work is done. Once a device has
// been opened, the process ends with its exit status before that teardown runs: this handler is
// registered after the library's own exit handlers, so it runs first.
void EndBeforeSoundTeardown(int status, void*) {
    std::fflush(nullptr);
    std::_Exit(status);
}
} // namespace

bool SystemAudioOutput::open() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(sampleRate_);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
    device_ = sink_->start();
    if (!device_ || failed()) {
        sink_.reset();
        device_ = nullptr;
        return false;
    }
    static const bool registered = on_exit(EndBeforeSoundTeardown, nullptr) == 0;
    Q_UNUSED(registered);
    return true;
}

bool SystemAudioOutput::failed() const {
    if (!sink_)
        return true;
    const QAudio::Error error = sink_->error();
    return error == QAudio::OpenError || error == QAudio::FatalError ||
           (sink_->state() == QAudio::StoppedState && error != QAudio::NoError);
}

void SystemAudioOutput::suspend() {
    if (!sink_ || suspendedAt_)
        return;
    // Taken before: a suspended sink need not tell how much room it has.
    suspendedAt_ = playedSamples();
    // The sound server holds the stream with what it has; nothing of it is lost or played meanwhile.
    sink_->suspend();
}

void SystemAudioOutput::resume() {
    if (!suspendedAt_)
        return;
    suspendedAt_.reset();
    if (sink_ && sink_->state() == QAudio::SuspendedState)
        sink_->resume();
}

qint64 SystemAudioOutput::freeSamples() {
    return sink_ ? sink_->bytesFree() / qint64(sizeof(qint16)) : 0;
}

qint64 SystemAudioOutput::write(const qint16* samples, qint64 count) {
    if (!device_)
        return 0;
    // A sink that took an odd byte count last time still owes the second half of that sample.
    if (hasOwedByte_) {
        if (device_->write(&owedByte_, 1) != 1)
            return 0;
        hasOwedByte_ = false;
        ++writtenBytes_;
    }
    const char* bytes = reinterpret_cast<const char*>(samples);
    const qint64 taken = device_->write(bytes, count * qint64(sizeof(qint16)));
    if (taken <= 0)
        return 0;
    writtenBytes_ += taken;
    if (taken % 2 != 0) {
        // The sample is counted as written; its missing byte goes first next time.
        owedByte_ = bytes[taken];
        hasOwedByte_ = true;
    }
    return (taken + 1) / qint64(sizeof(qint16));
}

qint64 SystemAudioOutput::playedSamples() {
    if (suspendedAt_)
        return *suspendedAt_;
    if (!sink_)
        return writtenBytes_ / qint64(sizeof(qint16));
    // Written minus what still waits in the device buffer.
    const qint64 buffered = qMax<qint64>(0, sink_->bufferSize() - sink_->bytesFree());
    return qMax<qint64>(0, writtenBytes_ - buffered) / qint64(sizeof(qint16));
}
