/*
 * Fills a temporary folder with copies from the running executable's folder; a file that cannot be
 * copied is simply absent.
 */
#include "support/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

ProgramFolder::ProgramFolder(const QStringList& files) {
    const QDir build(QCoreApplication::applicationDirPath());
    for (const QString& name : files)
        QFile::copy(build.filePath(name), dir_.filePath(name));
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
