/*
 * Loads the character into an agent that lives only for this call, with Null output, and sets the
 * speech mode before reading the voice, which is returned by value.
 */
#include "export/character_voice.h"

#include "reading/agent/agent.h"
#include "reading/agent/tts_modes.h"

SpeakingVoice characterVoice(const QString& characterFile, const QString& agentSettingsFile) {
    AgentOptions options;
    options.output = AgentOptions::Output::Null;
    options.settingsFile = agentSettingsFile;
    Agent agent(options);
    const QString id = QStringLiteral("my character");
    agent.Characters().Load(id, characterFile);
    AgentCharacter* character = agent.Characters().item(id);
    character->setTTSModeID(kRussianTtsModeId);
    return character->currentVoice();
}
