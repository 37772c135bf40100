/*
 * Runs parec as a child process and scans its raw 16-bit mono stream for samples above a loudness
 * threshold. The waits and drain() consume the same stream, so what one has read the next no
 * longer sees. A read may end in the middle of a sample, so each wait puts the byte kept in
 * oddByte_ before the new ones.
 */
#include "support/monitor_recording.h"

#include "support/process_clock.h"

#include <QtEndian>
#include <cstdlib>
#include <utility>

namespace {
// Quieter than any speech sample, louder than any rounding of silence.
constexpr int audible = 64;
} // namespace

bool MonitorRecording::start() {
    // A short latency, so that the recorder's own buffering adds little; it adds the same to every run.
    recorder_.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("test.monitor"), QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                     QStringLiteral("--rate=22050"), QStringLiteral("--latency-msec=5")});
    if (!recorder_.waitForStarted(5000))
        return false;
    // The first bytes, even silent ones, show that the stream is running, so later waits don't
    // include the recorder's own startup.
    return recorder_.waitForReadyRead(5000);
}

MonitorRecording::~MonitorRecording() {
    recorder_.kill();
    recorder_.waitForFinished(5000);
}

void MonitorRecording::drain() {
    QByteArray bytes;
    while (recorder_.waitForReadyRead(0))
        bytes += recorder_.readAll();
    bytes += recorder_.readAll();
    if ((oddByte_.size() + bytes.size()) % 2)
        oddByte_ = bytes.right(1);
    else
        oddByte_.clear();
}

double MonitorRecording::waitForSound(int timeoutMs) {
    const double deadline = monotonicMs() + timeoutMs;
    while (monotonicMs() < deadline) {
        if (!recorder_.waitForReadyRead(int(deadline - monotonicMs()) + 1))
            continue;
        // Taken before the block is read and scanned, so that the scan adds nothing; a sound
        // anywhere in the block gets this one moment.
        const double arrived = monotonicMs();
        const QByteArray bytes = std::exchange(oddByte_, QByteArray()) + recorder_.readAll();
        if (bytes.size() % 2)
            oddByte_ = bytes.right(1);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            if (std::abs(qFromLittleEndian<qint16>(bytes.constData() + i)) > audible)
                return arrived;
        }
    }
    return -1;
}

bool MonitorRecording::waitForQuiet(int quietMs, int timeoutMs) {
    const double deadline = monotonicMs() + timeoutMs;
    // The call itself counts as the last sound, so true takes at least quietMs: with 200, a sound
    // at 150 ms puts it off to 350 ms.
    double lastSound = monotonicMs();
    while (monotonicMs() < deadline) {
        if (monotonicMs() - lastSound >= quietMs)
            return true;
        if (!recorder_.waitForReadyRead(10))
            continue;
        const QByteArray bytes = std::exchange(oddByte_, QByteArray()) + recorder_.readAll();
        if (bytes.size() % 2)
            oddByte_ = bytes.right(1);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            if (std::abs(qFromLittleEndian<qint16>(bytes.constData() + i)) > audible) {
                lastSound = monotonicMs();
                break;
            }
        }
    }
    return false;
}
