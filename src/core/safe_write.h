#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// Every file the program writes is written whole or not at all, and a file it creates is for its
// owner alone: a pasted text or a reading list can be private.

// Replaces the content of path with bytes. The bytes go into a new file beside the old one, which takes
// the old one's place only once every byte has reached the disk; a failed write (full disk, a folder in
// the file's place, no such folder) leaves the old file as it was and throws RuntimeError 75 naming the
// file and the cause. A new file gets mode 0600; a file that exists keeps its mode.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// The same steps for a file that someone else has opened and will commit (QSettings hands its writer a
// QSaveFile): gives it the mode above for finalPath, writes bytes and pushes them to the disk. A buffered
// QSaveFile reports a failing final write nowhere, so this flushes and checks itself. On failure returns
// false and sets why to the cause in words.
bool writeAllToDisk(QFileDevice& file, const QString& finalPath, const QByteArray& bytes, QString* why);
