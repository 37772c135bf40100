#pragma once

#include <QString>
#include <functional>

class TextView;
class MessageBox;
class PowerOff;

// Ends a reading that reached the last chunk: caret to the end, commands back, then "Конец текста" or,
// when the user asked for it, the computer switched off.
class EndOfText {
public:
    struct Wiring {
        std::function<void(bool)> setCommandsEnabled;
        std::function<bool()> powerOffRequested; // the check mark of mnuEnd
        std::function<QString()> systemFolder;   // syDir
    };

    static inline const QString Message = QStringLiteral("Конец текста");
    static inline const QString Title = QStringLiteral("Vocalibrum");
    static inline const QString NotSwitchedOffMessage =
        QStringLiteral("Конец текста. Компьютер не выключен: конец чтения не прозвучал (сбой речевого "
                       "движка или звукового устройства).");

    EndOfText(TextView& view, MessageBox& messageBox, PowerOff& powerOff, Wiring wiring);

    // Every step that fails is passed over; nothing is reported. A reading whose end was not heard never
    // switches the computer off: the user, who asked for it, is told why instead.
    void run(bool heard = true);

private:
    TextView& RTB1;
    MessageBox& messageBox_;
    PowerOff& powerOff_;
    Wiring wiring_;
};
