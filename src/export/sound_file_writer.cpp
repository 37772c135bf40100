/*
 * Encodes 16-bit mono samples with libsndfile, whose file access goes through callbacks to an
 * AtomicOutputFile. Opening sets up the file, the encoder, the tags, the quality and, where the
 * rates differ, a Resampler that later samples pass through on their way to the encoder. Closing
 * drains the resampler before it ends the encoding, and committing closes first, then puts the
 * file in place. The first error stays in error_, and from then on write, close and commit return
 * false.
 */
#include "export/sound_file_writer.h"

#include "export/resampler.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sndfile.h>

namespace {

AtomicOutputFile& outputFile(void* user) {
    return *static_cast<AtomicOutputFile*>(user);
}

// The user pointer in these callbacks is the one given to sf_open_virtual and has to be an
// AtomicOutputFile. The lambdas capture nothing, which lets them convert to the plain function
// pointers the C library wants.
SF_VIRTUAL_IO virtualIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t {
        return outputFile(user).length();
    };
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        return outputFile(user).seek(offset, whence);
    };
    io.read = [](void* data, sf_count_t count, void* user) -> sf_count_t {
        return outputFile(user).read(static_cast<char*>(data), count);
    };
    io.write = [](const void* data, sf_count_t count, void* user) -> sf_count_t {
        return outputFile(user).write(static_cast<const char*>(data), count);
    };
    io.tell = [](void* user) -> sf_count_t {
        return outputFile(user).tell();
    };
    return io;
}

// Opus bit rates for the qualities 1 to 10, in kbit/s.
constexpr int kOpusRates[] = {8, 12, 16, 24, 32, 40, 48, 64, 96, 128};

} // namespace

SoundFileWriter::SoundFileWriter(const QString& target, AudioFormat format, int quality, int engineRate,
                                 const SoundTags& tags)
    : file_(target)
    , format_(format)
    , quality_(std::clamp(quality, AudioFormats::MinQuality, AudioFormats::MaxQuality))
    , engineRate_(engineRate)
    , tags_(tags) {}

// Runs after a commit too, so AtomicOutputFile::discard has to leave a file already put in place
// alone. Defined here because destroying resampler_ needs the complete Resampler type.
SoundFileWriter::~SoundFileWriter() {
    discard();
}

// Keeps only the first error. The file's own message goes before the fallback, since the library
// sees a failed callback but not its cause. The result is false so that callers can return it
// directly.
bool SoundFileWriter::fail(const QString& fallback) {
    if (error_.isEmpty())
        error_ = file_.failed() ? file_.error() : fallback;
    return false;
}

void SoundFileWriter::applyQuality() {
    if (!AudioFormats::hasQuality(format_))
        return;
    // The index into the rates relies on the constructor's clamp: MinQuality and MaxQuality have
    // to stay within 1 to 10, the extent of the table.
    if (format_ == AudioFormat::Opus) {
        // libsndfile spreads its compression level over 256 kbit/s (0) down to 6 kbit/s (1).
        const double bitRate = kOpusRates[quality_ - 1] * 1000.0;
        // Quality 5 means 32 kbit/s: 1 - 26000 / 250000 = 0.896. A higher bit rate gives a lower
        // level.
        double level = std::clamp(1.0 - (bitRate - 6000.0) / 250000.0, 0.0, 1.0);
        sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        return;
    }
    if (format_ == AudioFormat::Mp3) {
        int mode = SF_BITRATE_MODE_VARIABLE;
        sf_command(sound_, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    // Maps the quality range onto 0 to 1; on a scale of 1 to 10, quality 7 gives 6 / 9, about
    // 0.67. The cast comes before the division, which would otherwise drop the fraction.
    double vbr =
        double(quality_ - AudioFormats::MinQuality) / (AudioFormats::MaxQuality - AudioFormats::MinQuality);
    sf_command(sound_, SFC_SET_VBR_ENCODING_QUALITY, &vbr, sizeof vbr);
}

bool SoundFileWriter::open() {
    if (!file_.open())
        return fail(QString());
    SF_INFO info{};
    info.samplerate = AudioFormats::fileSampleRate(format_, engineRate_);
    info.channels = 1;
    info.format = AudioFormats::sndfileFormat(format_);
    SF_VIRTUAL_IO io = virtualIo();
    // libsndfile keeps the address of file_ until sf_close, so this object must not move while the
    // file is open.
    sound_ = sf_open_virtual(&io, SFM_WRITE, &info, &file_);
    if (!sound_)
        return fail(QStringLiteral("Не удалось начать звуковой файл «%1»: %2.")
                        .arg(file_.target(), QString::fromUtf8(sf_strerror(nullptr))));
    // The Ogg and FLAC writers take tags only before the first samples.
    if (!tags_.title.isEmpty())
        sf_set_string(sound_, SF_STR_TITLE, tags_.title.toUtf8().constData());
    if (!tags_.software.isEmpty())
        sf_set_string(sound_, SF_STR_SOFTWARE, tags_.software.toUtf8().constData());
    if (tags_.track > 0)
        sf_set_string(sound_, SF_STR_TRACKNUMBER, QByteArray::number(tags_.track).constData());
    applyQuality();
    // With equal rates resampler_ stays null and the samples go to the encoder as they came.
    if (info.samplerate != engineRate_) {
        resampler_ = std::make_unique<Resampler>(engineRate_, info.samplerate);
        if (resampler_->failed())
            return fail(
                QStringLiteral("Не удалось преобразовать частоту звука для «%1».").arg(file_.target()));
    }
    return true;
}

bool SoundFileWriter::writeFileSamples(const qint16* samples, qint64 count) {
    // The resampler may hold back a short piece entirely; an empty result is no error.
    if (count <= 0)
        return true;
    const sf_count_t written = sf_write_short(sound_, samples, count);
    if (written != count || file_.failed())
        return fail(QStringLiteral("Не удалось записать звуковой файл «%1»: %2.")
                        .arg(file_.target(), QString::fromUtf8(sf_strerror(sound_))));
    // A WAV file's samples follow its header as they came, and the library writes them at once: after
    // the first ones the file ends where they do.
    if (dataOffset_ < 0 && format_ == AudioFormat::Wav)
        dataOffset_ = file_.tell() - count * qint64(sizeof(qint16));
    return true;
}

bool SoundFileWriter::write(const qint16* samples, qint64 count) {
    if (!sound_ || !error_.isEmpty())
        return false;
    samples_ += count;
    if (resampler_) {
        const std::vector<qint16>& converted = resampler_->process(samples, count);
        return writeFileSamples(converted.data(), qint64(converted.size()));
    }
    return writeFileSamples(samples, count);
}

// May be called again after a success: sound_ is then null and the result true, which commit
// relies on when the caller has already closed.
bool SoundFileWriter::close() {
    if (!error_.isEmpty())
        return false;
    if (!sound_)
        return true;
    // The filter still holds the end of the sound, which has to reach the encoder before sf_close.
    if (resampler_) {
        const std::vector<qint16>& rest = resampler_->finish();
        if (!writeFileSamples(rest.data(), qint64(rest.size())))
            return false;
    }
    // Closing writes the headers and the encoder's last pages through the file.
    const int closed = sf_close(sound_);
    // The handle is gone even when closing failed; clearing it before the checks keeps discard
    // from closing it twice.
    sound_ = nullptr;
    if (closed != 0 || file_.failed())
        return fail(QStringLiteral("Не удалось завершить звуковой файл «%1».").arg(file_.target()));
    if (!file_.close())
        return fail(QString());
    return true;
}

bool SoundFileWriter::commit(const QString& finalName) {
    if (!close())
        return false;
    if (!file_.commit(finalName))
        return fail(QString());
    return true;
}

void SoundFileWriter::discard() {
    // sf_close may still write through file_, so it comes before the file is discarded.
    if (sound_)
        sf_close(sound_);
    sound_ = nullptr;
    file_.discard();
}
