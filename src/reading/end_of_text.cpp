/*
 * Hands the window back to the user after a reading, then takes one of three exits: the end
 * message, a warning that the computer stays on, or the power-off.
 */
#include "reading/end_of_text.h"

#include "core/containment.h"
#include "document/text_view.h"
#include "platform/message_box.h"
#include "platform/power_off.h"

EndOfText::EndOfText(TextView& view, MessageBox& messageBox, PowerOff& powerOff, Wiring wiring)
    : RTB1(view)
    , messageBox_(messageBox)
    , powerOff_(powerOff)
    , wiring_(std::move(wiring)) {}

void EndOfText::run(bool heard) {
    contained([&] { RTB1.setSelStart(RTB1.textLength()); });
    contained([&] { wiring_.setCommandsEnabled(true); });
    contained([&] { RTB1.SetFocus(); });
    // Asked only now, so a check mark changed during the reading still decides the outcome.
    if (!wiring_.powerOffRequested()) {
        contained([&] { messageBox_.show(Message, Title, MessageBox::NoIcon); });
        return;
    }
    if (!heard) {
        contained([&] { messageBox_.show(NotSwitchedOffMessage, Title, MessageBox::Warning); });
        return;
    }
    // The system's power-off program; its result is not examined.
    contained([&] { powerOff_.switchOff(wiring_.systemFolder()); });
}
