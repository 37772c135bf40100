#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A file's bytes in memory of their own, handed back to the system as soon as they go. Taken from the
// allocator instead, a buffer of a few megabytes would make it keep such blocks for later, and the
// text view that a long text then goes into would need that much more memory at its peak.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    qsizetype size() const { return size_; }
    QByteArrayView view() const { return QByteArrayView(data_, size_); }
    // The bytes without a copy; valid as long as this object is, and not changed.
    QByteArray bytes() const { return QByteArray::fromRawData(data_, size_); }

private:
    friend FileBytes readToEnd(int descriptor, qint64 expectedSize, qint64 maxSize, const QString& path);
    // Room for at least capacity bytes, the first size_ kept; false when there is no memory for it.
    bool reserve(qint64 capacity);

    char* data_ = nullptr;
    qsizetype size_ = 0;
    size_t mapped_ = 0;
};

// Reads a whole file into memory. What is not a regular file is refused before it is opened: a FIFO or
// a device blocks the open or the read for good, or never ends; a folder or a socket has nothing to
// read. The file is opened so that one put in its place meanwhile cannot block either.
// Raises RuntimeError 53 when nothing is at path (or a part of it is a file, not a folder), and 75 when
// it is not a regular file, cannot be opened or read, or holds more than maxSize bytes.
FileBytes readRegularFile(const QString& path, qint64 maxSize);

// Reads an open file to its end. expectedSize is what the file held when it was measured: room is taken
// for that, and the file may since have grown or shrunk. More than maxSize bytes raise RuntimeError 75
// naming path.
FileBytes readToEnd(int descriptor, qint64 expectedSize, qint64 maxSize, const QString& path);
