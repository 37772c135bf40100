/*
 * Makes an output and gives the caller ownership of it only if it opens; a failed one is destroyed
 * on return.
 */
#include "reading/agent/sound_output_module.h"
#include "reading/agent/system_audio_output.h"

#include <memory>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) AudioOutput*
vocalibrum_open_sound_output_1(int sampleRate) {
    static_assert(std::is_same_v<decltype(&vocalibrum_open_sound_output_1), SoundOutputModuleOpen>);
    auto output = std::make_unique<SystemAudioOutput>(sampleRate);
    return output->open() ? output.release() : nullptr;
}
