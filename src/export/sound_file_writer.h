#pragma once

#include "export/atomic_output_file.h"
#include "export/audio_format.h"

#include <QString>
#include <memory>

class Resampler;
struct sf_private_tag;

// What a sound file says about itself, where its format keeps tags.
struct SoundTags {
    QString title;
    QString software;
    int track = 0; // 0: none
};

// One sound file being written: 16-bit mono samples at the engine's rate go in, the format's encoding
// (resampled to 48 kHz for Opus) goes into an AtomicOutputFile that Commit puts in place.
class SoundFileWriter {
public:
    SoundFileWriter(const QString& target, AudioFormat format, int quality, int engineRate,
                    const SoundTags& tags);
    ~SoundFileWriter();

    bool open();
    bool write(const qint16* samples, qint64 count);
    // Ends the encoding and closes the file, still under its temporary name.
    bool close();
    // Closes when still open and puts the file in place, under finalName when one is given.
    bool commit(const QString& finalName = QString());
    void discard();

    QString target() const { return file_.target(); }
    QString error() const { return error_; }
    // Samples taken at the engine's rate.
    qint64 samplesWritten() const { return samples_; }
    // See SoundFileSink.
    qint64 rawSamplesOffset() const { return resampler_ ? -1 : dataOffset_; }
    bool keepAs(const QString& path) { return file_.keepAs(path); }

private:
    bool writeFileSamples(const qint16* samples, qint64 count);
    bool fail(const QString& fallback);
    void applyQuality();

    AtomicOutputFile file_;
    AudioFormat format_;
    int quality_;
    int engineRate_;
    SoundTags tags_;
    sf_private_tag* sound_ = nullptr;
    std::unique_ptr<Resampler> resampler_;
    qint64 samples_ = 0;
    qint64 dataOffset_ = -1;
    QString error_;
};
