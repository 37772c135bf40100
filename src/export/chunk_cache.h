#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

class QLockFile;

// The chunks of one export that have been spoken, kept in the user's cache folder so that an export
// that was cancelled or interrupted goes on without speaking them again. One folder per target file;
// each chunk is a file of raw 16-bit samples named by its key (its text and voice settings), written
// under a temporary name and renamed when complete. A WAV export's own unfinished file, which holds its
// chunks' samples as they came, is kept in the folder instead under a second name, with a list of the
// chunks in it: its chunks are not written twice. The folder is locked while an export uses it and
// removed when the export completes; folders left unused for a month are removed by the next export.
class ChunkCache {
public:
    // root empty: "vocalibrum/export" in the user's cache folder.
    ChunkCache(const QString& root, const QString& target);
    ~ChunkCache();

    // Creates and locks the folder and clears what an interrupted writer left half done. False with
    // error() when the folder cannot be made or another export to the same target holds it.
    bool open();
    QString error() const { return error_; }
    // open() failed because another export to the same target holds the folder.
    bool heldElsewhere() const { return heldElsewhere_; }
    QString folder() const { return folder_; }

    bool contains(const QByteArray& key) const;
    // Whether the chunk's file was there before this export opened the cache (an earlier export's work,
    // not a chunk this one has spoken already).
    bool fromEarlierExport(const QByteArray& key) const;
    QString pathFor(const QByteArray& key) const;
    // Where a chunk's samples are: a file of its own (size -1: all of it) or a stretch of a kept output.
    struct Location {
        QString path;
        qint64 offset = 0;
        qint64 size = -1;
    };
    Location locate(const QByteArray& key) const;

    // A fresh name in the folder for an export's kept output.
    QString keptOutputName() const;
    // Starts the list of the chunks in the kept output of that name; false when it cannot be made.
    bool beginKeptOutput(const QString& name);
    // A chunk whose samples are now in the kept output, size bytes from offset.
    void noteKept(const QByteArray& key, qint64 offset, qint64 size);

    // One chunk being written, in large blocks; Finish makes it visible to Contains.
    class Entry {
    public:
        Entry(const QString& partName, const QString& finalName);
        bool append(const char* data, qint64 size);
        bool finish();
        void abandon();
        ~Entry();

    private:
        bool flush();
        bool writeOut(const char* data, qint64 size);

        QString partName_;
        QString finalName_;
        int fd_ = -1;
        QByteArray buffer_;
        bool done_ = false;
    };
    // Null when the cache is not open or the file cannot be made.
    std::unique_ptr<Entry> begin(const QByteArray& key);

    // Removes the folder with everything in it, once the export is complete.
    void removeAll();

    static QString defaultRoot();
    static constexpr int UnusedDays = 30;

private:
    void pruneUnused() const;
    void readKeptOutputs();
    void closeKeptList();

    QString root_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QString error_;
    bool heldElsewhere_ = false;
    QDateTime opened_;
    quint64 writers_ = 0;
    // The chunks in the kept outputs of earlier exports.
    QHash<QByteArray, Location> kept_;
    int keptList_ = -1;
};
