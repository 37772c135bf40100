/*
 * Joins the caller's folder with systemctl and launches it as a detached process.
 */
#include "platform/power_off.h"

#include <QDir>
#include <QProcess>

void SystemPowerOff::switchOff(const QString& systemFolder) {
    const QString program = QDir(systemFolder).filePath(QStringLiteral("systemctl"));
    QProcess::startDetached(program, {QStringLiteral("poweroff")});
}
