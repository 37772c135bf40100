#pragma once

#include <QProcess>

// Records what the PulseAudio sink "test" plays, from its monitor, as a listener would hear it: the
// moment the first audible sample arrives.
class MonitorRecording {
public:
    // Starts recording; false when the recorder gave no sound (not even silence) within a few seconds.
    bool start();
    ~MonitorRecording();
    // Forgets what was recorded so far.
    void drain();
    // Reads on until nothing audible has come for quietMs (what a program killed a moment ago left in
    // the server's buffers); false when that did not happen within timeoutMs.
    bool waitForQuiet(int quietMs, int timeoutMs);
    // Monotonic milliseconds at which a sample louder than near-silence arrived; negative when none
    // came within timeoutMs.
    double waitForSound(int timeoutMs);

private:
    QProcess recorder_;
    QByteArray oddByte_; // half a sample, kept for the next read
};
