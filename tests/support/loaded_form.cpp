/*
 * Starts a window in its constructor and leaves the outcome in loaded, which tests check before
 * using the form. Waiting here runs the event loop, so loading and speech go on meanwhile.
 */
#include "support/loaded_form.h"

#include "reading/end_of_text.h"
#include "support/wait_for_text.h"

#include <QMessageBox>
#include <QTest>

LoadedForm::LoadedForm(double nullPace, DialogBackend* dialogBackend, KeyboardLayout* keyboard) {
    Form1Platform platform;
    platform.dialogBackend = dialogBackend;
    platform.keyboard = keyboard;
    platform.messageBox = &messages;
    platform.powerOff = &powerOff;
    platform.agentOptions.output = AgentOptions::Output::Null;
    platform.agentOptions.nullPace = nullPace;
    platform.agentOptions.sampleTap = [this](const qint16*, qint64 count) {
        handedSamples += count;
    };
    form = std::make_unique<Form1>(platform);
    // The wait is skipped when Load fails, and the character is then left alone too.
    loaded = form->Load() && waitForText(*form);
    if (loaded)
        QObject::connect(form->AgentChar, &AgentCharacter::requestAccepted,
                         [this](const QString& text) { requests << text; });
}

void LoadedForm::click(int index) {
    form->CB1_CLICKED(index);
    waitForText(*form);
}

bool LoadedForm::waitForEndOfText(int timeoutMs) {
    // Any of the three signs is enough, as the end of the text may lead to a message or to
    // switching off.
    return QTest::qWaitFor(
        [this] {
            return messages.texts().contains(EndOfText::Message) || powerOff.requests > 0 ||
                   form->findChild<QMessageBox*>(QStringLiteral("PowerOffCountdown"));
        },
        timeoutMs);
}
