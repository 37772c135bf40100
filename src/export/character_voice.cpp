#include "export/character_voice.h"

#include "reading/agent/agent_settings.h"
#include "reading/agent/character_file.h"
#include "reading/agent/tts_modes.h"

SpeakingVoice CharacterVoice(const QString& characterFile, const QString& agentSettingsFile) {
    const CharacterProfile profile = LoadCharacterFile(characterFile);
    const AgentSettings settings(agentSettingsFile);
    SpeakingVoice voice;
    voice.voice = !settings.voice().isEmpty() ? settings.voice() : VoiceForTtsMode(kRussianTtsModeId);
    if (voice.voice.isEmpty())
        voice.voice = profile.voice;
    voice.volume = profile.volume * settings.volume() / 100;
    voice.speed = profile.speed;
    voice.pitch = profile.pitch;
    return voice;
}
