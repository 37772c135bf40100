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

void EndOfText::Run(bool heard) {
    Contained([&] { RTB1.setSelStart(RTB1.TextLength()); });
    Contained([&] { wiring_.setCommandsEnabled(true); });
    Contained([&] { RTB1.SetFocus(); });
    if (!wiring_.powerOffRequested()) {
        Contained([&] { messageBox_.Show(Message, Title, MessageBox::NoIcon); });
        return;
    }
    if (!heard) {
        Contained([&] { messageBox_.Show(NotSwitchedOffMessage, Title, MessageBox::Warning); });
        return;
    }
    // The system's power-off program; its result is not examined.
    Contained([&] { powerOff_.SwitchOff(wiring_.systemFolder()); });
}
