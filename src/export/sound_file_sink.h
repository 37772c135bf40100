#pragma once

#include <QString>
#include <QtGlobal>

// One sound file being written, as ExportOutput uses it; SoundFileWriter does the work, in the sound
// file module (libsndfile and libsoxr are loaded when the first file is written, not at every start).
class SoundFileSink {
public:
    virtual ~SoundFileSink() = default;
    virtual bool open() = 0;
    virtual bool write(const qint16* samples, qint64 count) = 0;
    virtual bool close() = 0;
    virtual bool commit(const QString& finalName) = 0;
    virtual void discard() = 0;
    virtual QString target() const = 0;
    virtual QString error() const = 0;
    virtual qint64 samplesWritten() const = 0;
};
