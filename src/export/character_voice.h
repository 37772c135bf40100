#pragma once

#include "reading/agent/engine_segment.h"

#include <QString>

// The voice the window's character speaks with, found without a window as the window's startup finds
// it: the character file (invisible.acs) loaded into an agent, the program's text-to-speech mode
// set, the agent's own options (voice, volume) applied. Throws RuntimeError as loading the character
// does. agentSettingsFile empty: the user's.
SpeakingVoice characterVoice(const QString& characterFile, const QString& agentSettingsFile = QString());
