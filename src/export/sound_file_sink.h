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
    // Where the samples lie in the file just as they were given (a WAV file's data), counted in bytes
    // from the file's start: known once some were written; -1 when not known or the file holds them
    // otherwise.
    virtual qint64 rawSamplesOffset() const = 0;
    // Gives the unfinished file a second name that outlives it (see AtomicOutputFile::keepAs).
    virtual bool keepAs(const QString& path) = 0;
};
