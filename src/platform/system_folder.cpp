#include "platform/system_folder.h"

#include <QFileInfo>

QString systemFolder() {
    // Fixed system folders only: a folder on the user's search path must not decide what switches the
    // computer off.
    for (const char* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        if (QFileInfo(QString::fromLatin1(folder) + QStringLiteral("/systemctl")).isExecutable())
            return QString::fromLatin1(folder);
    }
    return QStringLiteral("/usr/bin");
}
