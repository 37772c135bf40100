#include "export/atomic_output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kBufferSize = 1 << 20;
// Writes this large go to the file as they are, not through the buffer.
constexpr qint64 kDirectWrite = 64 << 10;
// Written data is made durable in stretches of this size as it comes, so that the wait for all of it
// before the rename is short rather than the disk's time for the whole file.
constexpr qint64 kWritebackBytes = 8 << 20;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// ".name.1a2b3c4d.part": hidden, and recognisably ours.
QString hiddenName(const QString& folder, const QString& name) {
    const QString random =
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return folder + QStringLiteral("/.") + name + u'.' + random + QStringLiteral(".part");
}

} // namespace

AtomicOutputFile::AtomicOutputFile(const QString& target)
    : target_(QFileInfo(target).absoluteFilePath()) {}

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

QString AtomicOutputFile::errorText(const QString& path, int errorNumber) {
    const QString name = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Недостаточно места на диске для файла «%1».").arg(name);
    case EACCES:
    case EPERM:
        return QStringLiteral("Нет права записи в папку «%1».").arg(folder);
    case EROFS:
        return QStringLiteral("Папка «%1» доступна только для чтения.").arg(folder);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Папка «%1» не существует.").arg(folder);
    case EISDIR:
        return QStringLiteral("«%1» — это папка, а не файл.").arg(name);
    default:
        return QStringLiteral("Не удалось записать файл «%1»: %2.")
            .arg(name, QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

void AtomicOutputFile::fail(int errorNumber) {
    if (error_.isEmpty())
        error_ = errorText(target_, errorNumber);
}

bool AtomicOutputFile::open() {
    discard();
    error_.clear();
    const QString folder = QFileInfo(target_).absolutePath();
    if (QFileInfo(target_).isDir()) {
        fail(EISDIR);
        return false;
    }
    fd_ = ::open(encoded(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // The file system cannot hold an unnamed file: a hidden name beside the target instead.
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            temporaryName_ = hiddenName(folder, QFileInfo(target_).fileName());
            fd_ = ::open(encoded(temporaryName_).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0)
            temporaryName_.clear();
    }
    if (fd_ < 0) {
        fail(errno);
        return false;
    }
    // An unnamed file gets its mode from open's argument less the umask, as a named one would.
    position_ = 0;
    bufferStart_ = 0;
    writebackFrom_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return true;
}

bool AtomicOutputFile::flush(bool writeback) {
    qsizetype done = 0;
    while (done < buffer_.size()) {
        const ssize_t written = ::pwrite(fd_, buffer_.constData() + done, size_t(buffer_.size() - done),
                                         off_t(bufferStart_ + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written < 0 ? errno : ENOSPC);
            return false;
        }
        done += written;
    }
    if (writeback)
        startWriteback(bufferStart_ + buffer_.size());
    bufferStart_ += buffer_.size();
    buffer_.clear();
    return true;
}

void AtomicOutputFile::startWriteback(qint64 end) {
    if (end < writebackFrom_)
        return;
    if (end - writebackFrom_ < kWritebackBytes)
        return;
    // On a thread of its own, one at a time (a stretch not begun now goes with the next). Only starting
    // the writing is not enough: the disk's own cache would still hold the whole file for the last fsync
    // to flush (0.25-0.3 s for 300 MB here), so everything written so far is made durable. It never fails
    // the file: Close's fsync tells.
    if (writeback_.joinable()) {
        if (!writebackDone_)
            return;
        writeback_.join();
    }
    const int fd = ::dup(fd_);
    if (fd < 0)
        return;
    writebackDone_ = false;
    writeback_ = std::thread([this, fd, from = writebackFrom_, end] {
        ::sync_file_range(fd, off_t(from), off_t(end - from), SYNC_FILE_RANGE_WRITE);
        ::fdatasync(fd);
        ::close(fd);
        writebackDone_ = true;
    });
    writebackFrom_ = end;
}

void AtomicOutputFile::waitForWriteback() {
    if (writeback_.joinable())
        writeback_.join();
}

qint64 AtomicOutputFile::write(const char* data, qint64 size) {
    if (fd_ < 0 || failed())
        return 0;
    // The buffer holds one contiguous stretch starting where writing is.
    if (position_ != bufferStart_ + buffer_.size()) {
        if (!flush())
            return 0;
        bufferStart_ = position_;
    }
    if ((buffer_.size() + size > kBufferSize || size >= kDirectWrite) && !flush())
        return 0;
    if (size >= kDirectWrite) {
        qint64 done = 0;
        while (done < size) {
            const ssize_t written = ::pwrite(fd_, data + done, size_t(size - done), off_t(position_ + done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                fail(written < 0 ? errno : ENOSPC);
                return done;
            }
            done += written;
        }
        startWriteback(position_ + size);
        position_ += size;
        bufferStart_ = position_;
        return size;
    }
    buffer_.append(data, qsizetype(size));
    position_ += size;
    return size;
}

qint64 AtomicOutputFile::read(char* data, qint64 size) {
    if (fd_ < 0 || !flush())
        return 0;
    bufferStart_ = position_;
    const ssize_t got = ::pread(fd_, data, size_t(size), off_t(position_));
    if (got < 0)
        return 0;
    position_ += got;
    bufferStart_ = position_;
    return got;
}

qint64 AtomicOutputFile::length() {
    if (fd_ < 0)
        return 0;
    struct stat info {};
    if (fstat(fd_, &info) != 0)
        return 0;
    return qMax<qint64>(info.st_size, bufferStart_ + buffer_.size());
}

qint64 AtomicOutputFile::seek(qint64 offset, int whence) {
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = position_;
    else if (whence == SEEK_END)
        base = length();
    if (base + offset < 0)
        return -1;
    position_ = base + offset;
    return position_;
}

bool AtomicOutputFile::close() {
    if (fd_ < 0)
        return !temporaryName_.isEmpty() && !failed();
    if (failed() || !flush())
        return false;
    waitForWriteback();
    if (::fsync(fd_) != 0) {
        fail(errno);
        return false;
    }
    if (temporaryName_.isEmpty()) {
        // Linked under a fresh hidden name; the rename over the target follows, since rename replaces
        // an older file at once and link never does.
        const QString folder = QFileInfo(target_).absolutePath();
        const QByteArray self = QStringLiteral("/proc/self/fd/%1").arg(fd_).toLatin1();
        for (int attempt = 0; attempt < 16 && temporaryName_.isEmpty(); ++attempt) {
            const QString name = hiddenName(folder, QFileInfo(target_).fileName());
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(name).constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                temporaryName_ = name;
            else if (errno != EEXIST) {
                fail(errno);
                return false;
            }
        }
        if (temporaryName_.isEmpty()) {
            fail(EEXIST);
            return false;
        }
    }
    closeDescriptor();
    return true;
}

bool AtomicOutputFile::commit(const QString& finalName) {
    if (!close())
        return false;
    const QString target = finalName.isEmpty() ? target_ : QFileInfo(finalName).absoluteFilePath();
    // Freeing a replaced file's blocks can take longer than writing its successor's last stretch: held
    // open, it is freed by the last close, on a thread of its own while the export finishes its work.
    const int replaced = ::open(encoded(target).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (::rename(encoded(temporaryName_).constData(), encoded(target).constData()) != 0) {
        fail(errno);
        if (replaced >= 0)
            ::close(replaced);
        return false;
    }
    if (replaced >= 0)
        std::thread([replaced] { ::close(replaced); }).detach();
    temporaryName_.clear();
    // The new name itself survives a power cut only once the folder is on the disk.
    const int folder =
        ::open(encoded(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void AtomicOutputFile::closeDescriptor() {
    waitForWriteback();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_ = QByteArray();
}

bool AtomicOutputFile::keepAs(const QString& path) {
    if (fd_ < 0)
        return false;
    const QByteArray name = encoded(path);
    const bool linked =
        temporaryName_.isEmpty()
            ? ::linkat(AT_FDCWD, QStringLiteral("/proc/self/fd/%1").arg(fd_).toLatin1().constData(), AT_FDCWD,
                       name.constData(), AT_SYMLINK_FOLLOW) == 0
            : ::link(encoded(temporaryName_).constData(), name.constData()) == 0;
    kept_ = kept_ || linked;
    return linked;
}

void AtomicOutputFile::discard() {
    // A kept file gets what is still in the buffer; nothing of it needs to be durable.
    if (kept_ && fd_ >= 0 && !failed())
        flush(false);
    kept_ = false;
    closeDescriptor();
    if (!temporaryName_.isEmpty())
        ::unlink(encoded(temporaryName_).constData());
    temporaryName_.clear();
}
