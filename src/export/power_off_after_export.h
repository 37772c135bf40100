#pragma once

#include "platform/power_off.h"

#include <QObject>
#include <QPointer>
#include <functional>

class ExportCommand;

// Switching off at the end of a reading while an export runs would lose the export: the power-off
// waits for the export's end (done, failed or cancelled), says so in the export's progress window, and
// then goes on to `target` — unless the user no longer wants it by then.
class PowerOffAfterExport : public QObject, public PowerOff {
    Q_OBJECT
public:
    // stillWanted: asked when the export ends (the check mark of "Выключить PC по окончании").
    PowerOffAfterExport(PowerOff& target, std::function<bool()> stillWanted, QObject* parent = nullptr);

    // The exports to wait for; until it is given, nothing is waited for.
    void watch(ExportCommand& exports);
    void switchOff(const QString& systemFolder) override;
    bool waiting() const { return waiting_; }

    static inline const QString WaitingText = QStringLiteral(
        "Чтение закончено. Компьютер будет выключен, когда сохранение в аудиофайл завершится.");

private:
    void onExportFinished();

    PowerOff& target_;
    std::function<bool()> stillWanted_;
    QPointer<ExportCommand> exports_;
    bool waiting_ = false;
    QString systemFolder_;
};
