#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What tells the text a reading position was taken in from a changed one: the file's size, its time of
// last change and a digest of its first and last 64 KB.
struct FileIdentity {
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch
    QByteArray digest;   // hex SHA-1 of the sampled bytes

    // Whether a file of this identity still holds the text that then was taken of: the same size, and
    // the same time of change or, for a copy or a file merely touched, the same sampled bytes. (An edit
    // of the middle alone that keeps the size and the sampled ends passes; such an edit moves no place
    // far.)
    bool holdsTextOf(const FileIdentity& then) const;
};

// The identity of a regular file that can be read; nothing for anything else. Never blocks on a FIFO
// or a device put at path.
std::optional<FileIdentity> identifyFile(const QString& path);
