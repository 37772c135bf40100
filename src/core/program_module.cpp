/*
 * Opens a module's file with dlopen when it is first asked for and looks up the requested symbol
 * in it. Open handles are kept by full path until the process ends, so a later request repeats
 * only the symbol lookup. One mutex guards both the folder override and the table of handles.
 */
#include "core/program_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>

namespace {

QMutex mutex;
QString chosenFolder;

} // namespace

QString ProgramModule::folder() {
    {
        const QMutexLocker lock(&mutex);
        if (!chosenFolder.isEmpty())
            return chosenFolder;
    }
    // Beside the executable itself, not a link to it: a link elsewhere still finds the modules beside it.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(executable).absolutePath() +
                           QStringLiteral("/" VOCALIBRUM_MODULES_FROM_BIN));
}

void ProgramModule::setFolder(const QString& folder) {
    const QMutexLocker lock(&mutex);
    chosenFolder = folder;
}

void* ProgramModule::entry(const QString& fileName, const char* symbol, QString* error) {
    // Built before the lock is taken: folder() locks the same non-recursive mutex, so the other
    // order would deadlock.
    const QString path = QDir(folder()).filePath(fileName);
    const QMutexLocker lock(&mutex);
    // Keyed by path, so after setFolder the same file name is looked up anew, while handles from
    // the former folder stay open.
    static QHash<QString, void*> opened;
    void* handle = opened.value(path);
    if (!handle) {
        if (!QFileInfo::exists(path)) {
            *error = QStringLiteral("Не найден модуль программы %1.").arg(QDir::toNativeSeparators(path));
            return nullptr;
        }
        // RTLD_LOCAL: the module's own symbols stay its own.
        handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *error = QStringLiteral("Модуль программы %1 не открывается: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(::dlerror()));
            return nullptr;
        }
        // Only a successful open is stored; after a failed one the next call tries again.
        opened.insert(path, handle);
    }
    void* entry = ::dlsym(handle, symbol);
    if (!entry)
        *error = QStringLiteral("Модуль программы %1 повреждён или не от этой версии программы.")
                     .arg(QDir::toNativeSeparators(path));
    return entry;
}
