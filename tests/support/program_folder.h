#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A program folder of its own, holding copies of the build's program files that a test asks for
// (the character file and the dictionary by default); a close after a paste writes Clipboard.txt here.
class ProgramFolder {
public:
    explicit ProgramFolder(const QStringList& files = {QStringLiteral("invisible.acs"),
                                                       QStringLiteral("glukdig.txt")});
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    QString clipboardFile() const { return filePath(QStringLiteral("Clipboard.txt")); }

private:
    QTemporaryDir dir_;
};

// The whole file, or nothing when it cannot be read.
QByteArray readWholeFile(const QString& path);
