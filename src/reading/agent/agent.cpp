/*
 * Puts the speech agent together: the settings, the engine, the options window and the characters
 * that speak through them. Load builds a character on the shared engine and settings and files it
 * under an id, and item looks it up again. Engine signals and failed settings saves both leave
 * through the agent's own signals.
 */
#include "reading/agent/agent.h"

#include "core/runtime_error.h"
#include "reading/agent/agent_options_dialog.h"
#include "reading/agent/agent_settings.h"
#include "reading/agent/character_file.h"
#include "reading/agent/speech_character.h"
#include "reading/agent/speech_engine.h"

#include <QPointer>
#include <map>

namespace {

// Opens the options window on first use and keeps it for the agent's life.
class OptionsSheet : public AgentPropertySheet {
public:
    OptionsSheet(AgentSettings& settings, const SpeechEngine& engine)
        : settings_(settings)
        , engine_(engine) {}
    // The dialog is made without a parent, so nothing else deletes it; the QPointer is null if it
    // was never opened.
    ~OptionsSheet() override { delete dialog_; }

    void setVisible(bool visible) override {
        if (!visible) {
            if (dialog_)
                dialog_->hide();
            return;
        }
        // The voices are listed when the dialog is built, so later openings show the same list.
        if (!dialog_)
            dialog_ = new AgentOptionsDialog(settings_, engine_.hostPath());
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }
    bool Visible() const override { return dialog_ && dialog_->isVisible(); }

private:
    AgentSettings& settings_;
    const SpeechEngine& engine_;
    QPointer<AgentOptionsDialog> dialog_;
};

} // namespace

// Member order matters: the sheet refers to the settings and the engine, so it is declared after
// them and destroyed before them.
struct Agent::Impl {
    explicit Impl(const AgentOptions& options)
        : settings(options.settingsFile)
        , engine(options)
        , sheet(settings, engine) {}

    AgentSettings settings;
    SpeechEngine engine;
    OptionsSheet sheet;
    std::map<QString, SpeechCharacter*> characters; // owned by the agent as QObject children
};

Agent::Agent(const AgentOptions& options, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl>(options)) {
    // Load and item reach the agent through this pointer, so it must be set before either is used.
    characters_.agent_ = this;
    connect(&impl_->engine, &SpeechEngine::notice, this, &Agent::notice);
    connect(&impl_->engine, &SpeechEngine::soundBegan, this, &Agent::soundBegan);
    impl_->settings.setFailureReport([this](const QString& message) { emit notice(message); });
}

// Leaving the characters to QObject's deletion of children would be too late: that runs after
// impl_, and the engine with it, is gone.
Agent::~Agent() {
    // Characters go before the engine that they speak through.
    for (auto& [id, character] : impl_->characters)
        delete character;
    impl_->characters.clear();
}

AgentPropertySheet& Agent::PropertySheet() {
    return impl_->sheet;
}

void Agent::CharacterCollection::Load(const QString& id, const QString& path) {
    // Read before anything is replaced: if this raises an error, the character already loaded
    // under the id stays in place.
    const CharacterProfile profile = loadCharacterFile(path);
    Impl& impl = *agent_->impl_;
    auto* character = new SpeechCharacter(profile, impl.engine, impl.settings, agent_);
    auto& slot = impl.characters[id];
    // Loading an id again destroys its former character, so pointers got earlier from item become
    // invalid. For a new id the slot is null and the delete does nothing.
    delete slot;
    slot = character;
}

AgentCharacter* Agent::CharacterCollection::item(const QString& id) const {
    const auto& characters = agent_->impl_->characters;
    const auto found = characters.find(id);
    if (found == characters.end())
        throw RuntimeError(
            RuntimeError::InvalidCall,
            QStringLiteral("Недопустимый вызов процедуры или аргумент: персонаж «%1» не загружен").arg(id));
    return found->second;
}
