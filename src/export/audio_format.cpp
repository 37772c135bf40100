/*
 * Describes the five audio formats by plain switches over the enum, without any state of its own.
 * Names lead back to formats through one table: fromFileName hands the suffix to fromName, which
 * compares it with nameOf for each entry of all(). A format therefore has to appear in both all()
 * and nameOf before it can be recognised by name.
 */
#include "export/audio_format.h"

#include <QFileInfo>
#include <sndfile.h>

namespace AudioFormats {

QList<AudioFormat> all() {
    return {AudioFormat::Mp3, AudioFormat::Vorbis, AudioFormat::Opus, AudioFormat::Flac, AudioFormat::Wav};
}

QString nameOf(AudioFormat format) {
    switch (format) {
    case AudioFormat::Wav:
        return QStringLiteral("wav");
    case AudioFormat::Flac:
        return QStringLiteral("flac");
    case AudioFormat::Vorbis:
        return QStringLiteral("ogg");
    case AudioFormat::Opus:
        return QStringLiteral("opus");
    case AudioFormat::Mp3:
        return QStringLiteral("mp3");
    }
    // Reached only by a value outside the enumerators; fromName relies on real formats having
    // non-empty names, so an empty name matches none.
    return {};
}

QString extension(AudioFormat format) {
    return nameOf(format);
}

QString filter(AudioFormat format) {
    switch (format) {
    case AudioFormat::Wav:
        return QStringLiteral("WAV (*.wav)");
    case AudioFormat::Flac:
        return QStringLiteral("FLAC (*.flac)");
    case AudioFormat::Vorbis:
        return QStringLiteral("Ogg Vorbis (*.ogg)");
    case AudioFormat::Opus:
        return QStringLiteral("Opus (*.opus)");
    case AudioFormat::Mp3:
        return QStringLiteral("MP3 (*.mp3)");
    }
    return {};
}

std::optional<AudioFormat> fromName(const QString& name) {
    const QString wanted = name.trimmed().toLower();
    // Extra spellings, accepted but not given back by nameOf: " OGA " is trimmed and lowered to
    // "oga" and yields Vorbis, whose own name is "ogg".
    if (wanted == QStringLiteral("vorbis") || wanted == QStringLiteral("oga"))
        return AudioFormat::Vorbis;
    for (AudioFormat format : all()) {
        if (nameOf(format) == wanted)
            return format;
    }
    return std::nullopt;
}

std::optional<AudioFormat> fromFileName(const QString& fileName) {
    // Only what follows the last dot counts: "talk.v2.MP3" gives "MP3", which fromName lowers.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return std::nullopt;
    return fromName(suffix);
}

bool hasQuality(AudioFormat format) {
    return format == AudioFormat::Vorbis || format == AudioFormat::Opus || format == AudioFormat::Mp3;
}

int defaultQuality(AudioFormat format) {
    // Opus 4 is 24 kbit/s, Vorbis and MP3 4 about 50 kbit/s for a mono voice at 22 kHz: speech
    // without audible artefacts, about 20 MB for ten hours of Opus.
    return hasQuality(format) ? 4 : 0;
}

// An engine rate of 22050 gives 48000 for Opus and stays 22050 for the others.
int fileSampleRate(AudioFormat format, int engineRate) {
    return format == AudioFormat::Opus ? 48000 : engineRate;
}

// Each code joins a container with an encoding; Vorbis and Opus share the Ogg container and differ
// only in the second part.
int sndfileFormat(AudioFormat format) {
    switch (format) {
    case AudioFormat::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::Vorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFormat::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

} // namespace AudioFormats
