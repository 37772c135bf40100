#pragma once

#include <QList>
#include <QString>
#include <optional>

// The kinds of audio file that speech can be saved to, and what each needs.
enum class AudioFormat { Wav, Flac, Vorbis, Opus, Mp3 };

namespace AudioFormats {

QList<AudioFormat> all();
// The name used on the command line: "wav", "flac", "ogg", "opus", "mp3".
QString nameOf(AudioFormat format);
// The file name extension without the dot, the same as the name.
QString extension(AudioFormat format);
// "Ogg Vorbis (*.ogg)" and the like, for the save dialog.
QString filter(AudioFormat format);
std::optional<AudioFormat> fromName(const QString& name);
// By the extension of a file name, in any letter case.
std::optional<AudioFormat> fromFileName(const QString& fileName);

// Lossy formats have a quality from 1 (smallest) to 10 (best); lossless ones have none.
bool hasQuality(AudioFormat format);
constexpr int MinQuality = 1;
constexpr int MaxQuality = 10;
// Chosen for speech: clear at a small size.
int defaultQuality(AudioFormat format);
// The sample rate the format is written at, given the engine's: Opus takes 48 kHz only.
int fileSampleRate(AudioFormat format, int engineRate);
// The libsndfile format code.
int sndfileFormat(AudioFormat format);

} // namespace AudioFormats
