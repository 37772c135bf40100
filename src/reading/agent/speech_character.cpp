/*
 * Turns a request into segments with the character's voice, speed and pitch and passes them to the
 * engine, which it also drives for pause and stop. Speed and pitch outlive a request: they start
 * from the profile, and Speak stores what the tags left. The voice is chosen afresh for each
 * request.
 */
#include "reading/agent/speech_character.h"

#include "reading/agent/agent_notices.h"
#include "reading/agent/agent_settings.h"
#include "reading/agent/engine_voices.h"
#include "reading/agent/request_segments.h"
#include "reading/agent/speech_engine.h"
#include "reading/agent/tts_modes.h"

SpeechCharacter::SpeechCharacter(const CharacterProfile& profile, SpeechEngine& engine,
                                 const AgentSettings& settings, QObject* parent)
    : AgentCharacter(parent)
    , profile_(profile)
    , engine_(engine)
    , settings_(settings)
    , speed_(profile.speed)
    , pitch_(profile.pitch) {}

// The character is invisible: showing it only gets the engine ready to speak.
void SpeechCharacter::Show() {
    engine_.ensureStarted();
}

SpeakingVoice SpeechCharacter::currentVoice() {
    // The setting scales the profile's volume as a percentage: 80 at a setting of 50 gives 40.
    return {voice(), profile_.volume * settings_.volume() / 100, speed_, pitch_};
}

int SpeechCharacter::Speak(const QString& text) {
    emit requestAccepted(text);
    SpeakingVoice current = currentVoice();
    const QList<EngineSegment> segments = requestSegments(text, current);
    // Kept before the engine is called, so the tags' changes last even if speak throws.
    speed_ = current.speed;
    pitch_ = current.pitch;
    return engine_.speak(this, segments);
}

void SpeechCharacter::Stop() {
    engine_.stop();
}

void SpeechCharacter::pause() {
    engine_.pause();
}

void SpeechCharacter::resume() {
    engine_.resume();
}

bool SpeechCharacter::paused() const {
    return engine_.paused();
}

void SpeechCharacter::setTTSModeID(const QString& modeId) {
    modeVoice_ = voiceForTtsMode(modeId);
    modeId_ = modeId;
}

QString SpeechCharacter::voice() {
    const QString stored = settings_.voice();
    if (!stored.isEmpty()) {
        if (stored == acceptedVoice_)
            return stored;
        // Only a voice the engine lists: some names it accepts crash it on every request.
        const QList<EngineVoice>* voices = engine_.voices();
        if (voices && isEngineVoice(*voices, stored)) {
            acceptedVoice_ = stored;
            return stored;
        }
        // Without a list the stored voice is passed over silently, since nothing shows it is
        // unknown.
        if (voices)
            engine_.noticeOnce(AgentNotices::unknownVoice(stored));
    }
    if (!modeVoice_.isEmpty())
        return modeVoice_;
    return profile_.voice;
}
