/*
 * Builds a window around the test's doubles, then drives it through load and paste. The
 * constructor only fills in the platform and creates the form.
 */
#include "support/started_form.h"

#include "support/wait_for_text.h"

#include <QClipboard>
#include <QGuiApplication>

StartedForm::StartedForm(const QString& programFolder, DialogBackend* dialogs, MessageBox* messageBox,
                         const QString& dataFolder, std::shared_ptr<FirstScreenPrefetch> prefetch) {
    Form1Platform platform;
    platform.messageBox = messageBox ? messageBox : &messages;
    platform.powerOff = &powerOff;
    platform.registry = &registry;
    platform.dialogBackend = dialogs;
    platform.programFolder = programFolder;
    platform.dataFolder = dataFolder;
    platform.firstScreenPrefetch = std::move(prefetch);
    platform.agentOptions.output = AgentOptions::Output::Null;
    platform.agentOptions.nullPace = 25.0;
    platform.agentOptions.sampleTap = [this](const qint16*, qint64 count) {
        heardSamples += count;
    };
    form = std::make_unique<Form1>(platform);
}

bool StartedForm::load() {
    // loaded keeps the result of Load alone, so it can be true while this returns false on a
    // time-out.
    loaded = form->Load();
    return loaded && waitForText(*form);
}

// Replaces the clipboard's content and does not wait for the text to be read in.
void StartedForm::paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    form->CB1_CLICKED(1);
}
