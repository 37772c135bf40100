#pragma once

#include "export/audio_format.h"
#include "export/sound_file_sink.h"
#include "export/sound_file_writer.h"

// What the sound file module and the program say to each other: one entry point that makes a
// SoundFileWriter behind the SoundFileSink interface (nothing else crosses the module's edge).
using SoundFileModuleMake = SoundFileSink* (*)(const QString& target, AudioFormat format, int quality,
                                               int engineRate, const SoundTags& tags);

inline const char SoundFileModuleFile[] = "libvocalibrum-sound-file.so";
// Named with the version of this interface: a module of another version is not taken for one.
inline const char SoundFileModuleEntry[] = "vocalibrum_make_sound_file_2";
