#pragma once

#include "export/audio_format.h"
#include "export/sound_file_sink.h"
#include "export/sound_file_writer.h"

#include <memory>

// A sound file to write, from the sound file module. Without the module the file fails to open, its
// error naming the missing module.
std::unique_ptr<SoundFileSink> makeSoundFile(const QString& target, AudioFormat format, int quality,
                                             int engineRate, const SoundTags& tags);
