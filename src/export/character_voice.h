#pragma once

#include "reading/agent/request_segments.h"

#include <QString>

// The voice the window's character speaks with, without a window: the character file's voice and
// volume, the voice the program's text-to-speech mode selects, and the agent's own options.
SpeakingVoice CharacterVoice(const QString& characterFile, const QString& agentSettingsFile = QString());
