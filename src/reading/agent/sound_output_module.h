#pragma once

#include "reading/agent/audio_output.h"

// What the sound output module and the program say to each other: one entry point that opens the
// system's audio output (Qt Multimedia, loaded with the module when speech first needs a device). It
// returns a new output, or null when no device opens.
using SoundOutputModuleOpen = AudioOutput* (*)(int sampleRate);

inline const char SoundOutputModuleFile[] = "libvocalibrum-sound-output.so";
// Named with the version of this interface: a module of another version is not taken for one.
inline const char SoundOutputModuleEntry[] = "vocalibrum_open_sound_output_1";
