#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

// A file that appears under its name only when it is complete. It is written unnamed in the target's
// folder (or, where the file system cannot do that, under a hidden temporary name there) and put in
// place, replacing an older file at once, by Commit. While it is unnamed a crash leaves nothing behind.
// Discard, a failure or a crash leaves the folder and any older file as they were. Writes are buffered; every
// failure is kept as a message in Russian that names the file and says why (no room on the disk, no right to
// write to the folder, ...).
class AtomicOutputFile {
public:
    explicit AtomicOutputFile(const QString& target);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Creates the unnamed file; false with error() when the folder cannot take it.
    bool open();
    QString target() const { return target_; }

    // Byte access for the sound file library; a failed write returns fewer bytes and keeps the error.
    qint64 write(const char* data, qint64 size);
    qint64 read(char* data, qint64 size);
    qint64 seek(qint64 offset, int whence);
    qint64 tell() const { return position_; }
    qint64 length();

    // Flushes, makes the data durable and gives the file a hidden temporary name beside the target,
    // freeing its descriptor; a closed file can still be committed or discarded.
    bool close();
    // Closes when still open and renames the file over the target (or another name in the same
    // folder). False with error().
    bool commit(const QString& finalName = QString());
    // Throws the file away; the target is untouched.
    void discard();
    // Gives the unfinished file a second name, path, in the same file system, that outlives it: what was
    // written before it was discarded, or before a crash, stays there. False when it cannot.
    bool keepAs(const QString& path);

    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }

    // The message for a failed file operation on path, from its errno.
    static QString errorText(const QString& path, int errorNumber);

private:
    // writeback false: the data only goes to the file, nothing is made durable.
    bool flush(bool writeback = true);
    // Starts making the data up to end durable, once enough has come since the last time.
    void startWriteback(qint64 end);
    void waitForWriteback();
    void fail(int errorNumber);
    void closeDescriptor();

    QString target_;
    QString temporaryName_; // empty when the file is unnamed
    int fd_ = -1;
    qint64 position_ = 0;      // where the next byte goes, in the file as seen through the buffer
    qint64 bufferStart_ = 0;   // file offset of buffer_'s first byte
    qint64 writebackFrom_ = 0; // where the data not yet handed to the disk begins
    std::thread writeback_;
    std::atomic<bool> writebackDone_{true};
    QByteArray buffer_;
    QString error_;
    bool kept_ = false;
};
