#pragma once

#include "reading/agent/audio_output.h"

#include <memory>

// The system's default audio output, from the sound output module: null when no device opens or the
// module is missing (said once on the standard error; the agent then goes on at real-time pace).
std::unique_ptr<AudioOutput> openSystemAudioOutput(int sampleRate);
