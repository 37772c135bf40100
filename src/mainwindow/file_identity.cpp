#include "mainwindow/file_identity.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 SampleBytes = 64 * 1024;

// Reads up to size bytes at offset; false when the read fails.
bool readAt(int descriptor, qint64 offset, qint64 size, QCryptographicHash& hash) {
    QByteArray buffer(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(descriptor, buffer.data() + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    hash.addData(QByteArrayView(buffer.constData(), done));
    return true;
}

} // namespace

bool FileIdentity::holdsTextOf(const FileIdentity& then) const {
    return size == then.size && (modified == then.modified || (!digest.isEmpty() && digest == then.digest));
}

std::optional<FileIdentity> identifyFile(const QString& path) {
    // Only a regular file is opened (a FIFO's writer would see us as its reader), and without blocking,
    // for a FIFO or a device put in the file's place since.
    struct stat before = {};
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status = {};
    std::optional<FileIdentity> identity;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const qint64 size = status.st_size;
        const qint64 tail = qMax(SampleBytes, size - SampleBytes);
        if (readAt(descriptor, 0, qMin(size, SampleBytes), hash) &&
            (tail >= size || readAt(descriptor, tail, size - tail, hash))) {
            identity =
                FileIdentity{size, qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000,
                             hash.result().toHex()};
        }
    }
    ::close(descriptor);
    return identity;
}
