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
// The process ends with its exit status before the multimedia library's exit teardown. That teardown
// (of its sound server engine, a global object) disconnects from the server while the engine's own
// event thread may still be dispatching a server event: in a bare program about one exit in thirty
// aborts or crashes in the sound library (assertions "pd", "io_events_please_scan == 0"; backtraces show
// the main thread in pa_context_disconnect from the library's exit handler and the event thread in
// pa_pdispatch_run). No order of the program's own objects avoids it: it happens with the sink destroyed
// before the application object or after it, after waiting for the stream's events to pass, and with
// only the default device asked while another client plays. Exit handlers run last registered first and
// the library's teardown is registered as it starts, so this one is registered after the first asking
// for a device and again after the first sink started: registered earlier it did not help (15 aborts in
// 1900 exits), registered so none of 2500 exits aborted, with a sink or only asking.
void endBeforeSoundTeardown(int status, void*) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void endBeforeSoundTeardownFromNowOn() {
    on_exit(endBeforeSoundTeardown, nullptr);
}
} // namespace

bool SystemAudioOutput::open() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    static const bool afterAsking = (endBeforeSoundTeardownFromNowOn(), true);
    Q_UNUSED(afterAsking);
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
    static const bool afterStarting = (endBeforeSoundTeardownFromNowOn(), true);
    Q_UNUSED(afterStarting);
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
