/*
 * Keeps the speech chunks of one export on disk, in a folder named after the target's path, so
 * that a later export to the same target can reuse them. open() must succeed first: it takes the
 * folder's lock, and a null lock_ makes lookups and new entries fail. A chunk is either a .pcm
 * file of its own, written through an Entry and renamed when complete, or a stretch of a kept
 * output file, found through the list beside it. removeAll() ends the use of the cache and deletes
 * the folder.
 */
#include "export/chunk_cache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kLockName = QStringLiteral("lock");
// Written a block at a time: a chunk is usually one block.
constexpr qsizetype kBlock = 1 << 20;
// A whole chunk, or a large piece of one, is written as it is rather than copied into the block first.
constexpr qint64 kDirect = 64 << 10;
const QString kPartSuffix = QStringLiteral(".part");
// Beside a kept output "output-1a2b3c4d.wav": "output-1a2b3c4d.wav.chunks", a line "key offset size" for
// each chunk in it.
const QString kKeptListSuffix = QStringLiteral(".chunks");
// readKeptOutputs drops a line whose key has another length, so a key passed to noteKept must have
// exactly this many characters to be found again.
constexpr qsizetype kKeyLength = 40;
// Threads at most that remove a completed export's files, and the files that make one worth it.
constexpr qsizetype kRemovers = 8;
constexpr qsizetype kFilesPerRemover = 32;

} // namespace

QString ChunkCache::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/vocalibrum/export");
}

ChunkCache::ChunkCache(const QString& root, const QString& target)
    : root_(root.isEmpty() ? defaultRoot() : root) {
    // The absolute path is hashed, so a relative and a full spelling of one target share a folder
    // and its lock.
    const QByteArray identity = QFileInfo(target).absoluteFilePath().toUtf8();
    folder_ = root_ + u'/' +
              QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex());
}

ChunkCache::~ChunkCache() {
    closeKeptList();
}

bool ChunkCache::open() {
    if (!QDir().mkpath(folder_)) {
        error_ = QStringLiteral("Не удалось создать папку кэша «%1».").arg(QDir::toNativeSeparators(folder_));
        return false;
    }
    lock_ = std::make_unique<QLockFile>(folder_ + u'/' + kLockName);
    // Age alone never makes the lock stale, so an export that runs for a long time does not lose
    // it to another process.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        heldElsewhere_ = lock_->error() == QLockFile::LockFailedError;
        // Back to null, since the other methods take a non-null lock_ to mean that the folder is
        // held.
        lock_.reset();
        error_ =
            heldElsewhere_
                ? QStringLiteral("В этот файл уже сохраняет речь другая копия программы.")
                : QStringLiteral("Не удалось занять папку кэша «%1».").arg(QDir::toNativeSeparators(folder_));
        return false;
    }
    // Taken before any chunk of this run is written: fromEarlierExport compares file times with
    // it.
    opened_ = QDateTime::currentDateTimeUtc();
    QDir folder(folder_);
    // Part files left by an interrupted export. This has to follow the locking, or it would delete
    // the files another process is still writing.
    for (const QString& name : folder.entryList({QStringLiteral("*") + kPartSuffix}, QDir::Files))
        folder.remove(name);
    readKeptOutputs();
    // Touched, so that pruning by age spares a folder in use.
    QFile marker(folder_ + QStringLiteral("/used"));
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8());
    pruneUnused();
    return true;
}

void ChunkCache::readKeptOutputs() {
    QDir folder(folder_);
    for (const QString& name : folder.entryList({QStringLiteral("*.wav") + kKeptListSuffix}, QDir::Files)) {
        const QString output = folder.filePath(name.chopped(kKeptListSuffix.size()));
        const qint64 length = QFileInfo(output).size();
        QFile list(folder.filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : list.readAll().split('\n')) {
            // The empty piece after the last newline, like a torn line, fails the field count
            // here.
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3 || fields[0].size() != kKeyLength)
                continue;
            bool offsetRead = false;
            bool sizeRead = false;
            const qint64 offset = fields[1].toLongLong(&offsetRead);
            const qint64 size = fields[2].toLongLong(&sizeRead);
            // Only what the file holds: an export that was killed may not have written its last chunks.
            if (offsetRead && sizeRead && offset >= 0 && size >= 0 && offset <= length - size)
                kept_.insert(fields[0], {output, offset, size});
        }
    }
}

// The name has to end in .wav, because readKeptOutputs looks for lists matching "*.wav.chunks".
QString ChunkCache::keptOutputName() const {
    return folder_ + QStringLiteral("/output-%1.wav")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool ChunkCache::beginKeptOutput(const QString& name) {
    closeKeptList();
    if (!lock_)
        return false;
    keptList_ = ::open(QFile::encodeName(name + kKeptListSuffix).constData(),
                       O_CREAT | O_TRUNC | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    return keptList_ >= 0;
}

// Only the list on disk is extended, not kept_: the noted chunk is found through it by a later
// open().
void ChunkCache::noteKept(const QByteArray& key, qint64 offset, qint64 size) {
    if (keptList_ < 0)
        return;
    const QByteArray line = key + ' ' + QByteArray::number(offset) + ' ' + QByteArray::number(size) + '\n';
    // One write a line: a line is whole or missing.
    if (::write(keptList_, line.constData(), size_t(line.size())) != line.size())
        closeKeptList();
}

void ChunkCache::closeKeptList() {
    if (keptList_ >= 0)
        ::close(keptList_);
    keptList_ = -1;
}

void ChunkCache::pruneUnused() const {
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-UnusedDays);
    for (const QFileInfo& entry : QDir(root_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.absoluteFilePath() == QFileInfo(folder_).absoluteFilePath())
            continue;
        const QFileInfo used(entry.absoluteFilePath() + QStringLiteral("/used"));
        // A folder without a marker is judged by its own modification time.
        const QDateTime last = used.exists() ? used.lastModified() : entry.lastModified();
        if (last.toUTC() > limit)
            continue;
        QLockFile lock(entry.absoluteFilePath() + u'/' + kLockName);
        lock.setStaleLockTime(0);
        // A folder whose lock is held elsewhere stays, however old its marker is.
        if (lock.tryLock(0)) {
            lock.unlock();
            QDir(entry.absoluteFilePath()).removeRecursively();
        }
    }
}

QString ChunkCache::pathFor(const QByteArray& key) const {
    return folder_ + u'/' + QString::fromLatin1(key) + QStringLiteral(".pcm");
}

bool ChunkCache::contains(const QByteArray& key) const {
    return lock_ && (kept_.contains(key) || QFileInfo::exists(pathFor(key)));
}

bool ChunkCache::fromEarlierExport(const QByteArray& key) const {
    if (lock_ && kept_.contains(key))
        return true;
    const QFileInfo file(pathFor(key));
    return lock_ && file.exists() && file.lastModified().toUTC() < opened_;
}

// Answers for an unknown key too, with the path its file would have, so ask contains() first. A
// size of -1 marks a chunk file of its own; stretches of a kept output have sizes from 0 up, as
// readKeptOutputs accepts no others.
ChunkCache::Location ChunkCache::locate(const QByteArray& key) const {
    const auto found = kept_.constFind(key);
    return found != kept_.cend() ? *found : Location{pathFor(key), 0, -1};
}

std::unique_ptr<ChunkCache::Entry> ChunkCache::begin(const QByteArray& key) {
    if (!lock_)
        return nullptr;
    const QString finalName = pathFor(key);
    // The counter gives each writer its own part file, even for the same key: "<key>.pcm.1.part",
    // then "<key>.pcm.2.part". The suffix is the one open() sweeps away.
    auto entry =
        std::make_unique<Entry>(finalName + u'.' + QString::number(++writers_) + kPartSuffix, finalName);
    return entry;
}

void ChunkCache::removeAll() {
    closeKeptList();
    kept_.clear();
    if (lock_)
        lock_->unlock();
    lock_.reset();
    // Freeing a file's cached pages costs more than unlinking its name, and happens after the folder's
    // lock is let go: the files go on a few threads at once.
    const QStringList names = QDir(folder_).entryList(QDir::Files | QDir::Hidden);
    // 20 files give one thread, 100 give three and 1000 give the maximum of eight. With three,
    // thread 1 removes files 1, 4, 7 and so on, so no two threads share a name.
    const int threads = int(qBound<qsizetype>(1, names.size() / kFilesPerRemover, kRemovers));
    std::vector<std::thread> removers;
    for (int t = 0; t < threads; ++t) {
        removers.emplace_back([&, t] {
            for (qsizetype i = t; i < names.size(); i += threads)
                ::unlink(QFile::encodeName(folder_ + u'/' + names[i]).constData());
        });
    }
    // The threads refer to names and threads on this stack, so they must be joined before the
    // function returns.
    for (std::thread& remover : removers)
        remover.join();
    QDir(folder_).removeRecursively();
}

ChunkCache::Entry::Entry(const QString& partName, const QString& finalName)
    : partName_(partName)
    , finalName_(finalName) {}

ChunkCache::Entry::~Entry() {
    abandon();
}

// The part file is created at the first write, so an entry abandoned while everything is still in
// its buffer leaves no trace. A call with size 0 still creates it, which is how finish() makes an
// empty chunk.
bool ChunkCache::Entry::writeOut(const char* data, qint64 size) {
    if (fd_ < 0)
        fd_ =
            ::open(QFile::encodeName(partName_).constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    qint64 done = 0;
    while (fd_ >= 0 && done < size) {
        const ssize_t written = ::write(fd_, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += written;
    }
    return fd_ >= 0 && done == size;
}

// The buffer is emptied even when writing fails, so the entry cannot be continued then: append()
// abandons it and finish() removes the part file.
bool ChunkCache::Entry::flush() {
    const bool flushed = writeOut(buffer_.constData(), buffer_.size());
    buffer_.clear();
    return flushed;
}

bool ChunkCache::Entry::append(const char* data, qint64 size) {
    if (done_)
        return false;
    // Direct writing needs an empty buffer, or the new bytes would land ahead of those still
    // waiting. After 10 KB in the buffer, a piece of 100 KB is therefore buffered as well.
    if (buffer_.isEmpty() && size >= kDirect) {
        if (writeOut(data, size))
            return true;
        abandon();
        return false;
    }
    buffer_.append(data, qsizetype(size));
    if (buffer_.size() >= kBlock && !flush()) {
        abandon();
        return false;
    }
    return true;
}

bool ChunkCache::Entry::finish() {
    if (done_)
        return false;
    const bool written = flush();
    // Set whatever the outcome, so that the destructor's abandon() does nothing more and later
    // appends are refused.
    done_ = true;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    const QByteArray part = QFile::encodeName(partName_);
    // The final name appears only through this rename, so contains() does not see a half-written
    // chunk.
    if (!written || ::rename(part.constData(), QFile::encodeName(finalName_).constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    return true;
}

void ChunkCache::Entry::abandon() {
    if (done_)
        return;
    done_ = true;
    buffer_ = QByteArray();
    // Without a descriptor no part file was opened, so there is nothing to unlink.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(QFile::encodeName(partName_).constData());
    }
    fd_ = -1;
}
