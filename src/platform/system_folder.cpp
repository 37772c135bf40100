#include "platform/system_folder.h"

#include <QFileInfo>
#include <QStandardPaths>

QString SystemFolder() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (!found.isEmpty())
        return QFileInfo(found).absolutePath();
    return QStringLiteral("/usr/bin");
}
