#pragma once

#include "mainwindow/form1.h"
#include "platform/message_box.h"
#include "platform/power_off.h"
#include "support/temporary_config.h"

#include <QStringList>
#include <memory>

// A main window started through its Load event in a temporary configuration, with the real text view
// and the real speech agent on the null output (fast), and doubles for message boxes and power-off.
// Records every request handed to the speech character after startup. A dialog backend (the user's
// choices in the common dialogs) and a keyboard layout double may be given; by default the real ones.
class LoadedForm {
public:
    explicit LoadedForm(double nullPace = 25.0, DialogBackend* dialogBackend = nullptr,
                        KeyboardLayout* keyboard = nullptr);

    Form1& operator*() { return *form; }
    Form1* operator->() { return form.get(); }
    // Presses a toolbar button; a file it reads in is in once this returns.
    void click(int index);
    // Waits until "Конец текста" has been shown (or the power-off countdown, or the power-off requested);
    // false on time-out.
    bool waitForEndOfText(int timeoutMs = 60000);

    TemporaryConfig config;
    RecordingMessageBox messages;
    RecordingPowerOff powerOff;
    std::unique_ptr<Form1> form;
    bool loaded = false;
    QStringList requests;
    // Samples the agent has handed to its output so far.
    qint64 handedSamples = 0;
};
