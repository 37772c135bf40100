/*
 * Passes a power-off straight to the target when no export runs; otherwise stores the folder until
 * the watched command's finished signal releases the request.
 */
#include "export/power_off_after_export.h"

#include "export/export_command.h"

PowerOffAfterExport::PowerOffAfterExport(PowerOff& target, std::function<bool()> stillWanted, QObject* parent)
    : QObject(parent)
    , target_(target)
    , stillWanted_(std::move(stillWanted)) {}

void PowerOffAfterExport::watch(ExportCommand& exports) {
    exports_ = &exports;
    connect(&exports, &ExportCommand::finished, this, &PowerOffAfterExport::onExportFinished);
}

void PowerOffAfterExport::switchOff(const QString& systemFolder) {
    if (!exports_ || !exports_->running()) {
        target_.switchOff(systemFolder);
        return;
    }
    // Another request during the wait only replaces the folder, so one power-off follows.
    waiting_ = true;
    systemFolder_ = systemFolder;
    exports_->tell(WaitingText);
}

void PowerOffAfterExport::onExportFinished() {
    if (!waiting_)
        return;
    waiting_ = false;
    // An empty callback counts as consent.
    if (!stillWanted_ || stillWanted_())
        target_.switchOff(systemFolder_);
}
