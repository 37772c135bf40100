#pragma once

#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "platform/registry_backend.h"

#include <QString>
#include <memory>

class DialogBackend;
class FirstScreenPrefetch;

// A main window on a program folder of the test's own, with the null audio output (fast) and doubles for
// the message box, power-off, the registry (no names until the test sets them, so no greeting) and, when
// given, the common dialogs. Not started until load(), so a test may place the window or fill the
// registry first. Counts the samples the agent hands to its output.
class StartedForm {
public:
    // Messages go to messageBox when one is given, else to messages. The data folder (the character
    // file, the help) is the program folder unless one is given.
    // A first screen read ahead, when given, is the reopening's to take.
    explicit StartedForm(const QString& programFolder, DialogBackend* dialogs = nullptr,
                         MessageBox* messageBox = nullptr, const QString& dataFolder = QString(),
                         std::shared_ptr<FirstScreenPrefetch> prefetch = nullptr);

    // The Load event, and the reading in of the stored file; false when startup ended with a message.
    bool load();
    // The paste command with text on the clipboard.
    void paste(const QString& text);
    Form1* operator->() { return form.get(); }

    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    MemoryRegistryBackend registry;
    qint64 heardSamples = 0;
    std::unique_ptr<Form1> form;
    bool loaded = false;
};
