/*
 * Reads a file's bytes into an anonymous memory mapping and turns failures into RuntimeError with
 * a message naming the path. readRegularFile checks type and size by path, opens the file, checks
 * the open descriptor again and hands it to readToEnd, which grows the FileBytes mapping while it
 * reads. The measured size only sets the first room; the limit is applied again to the bytes that
 * really arrive.
 */
#include "document/regular_file_reading.h"

#include "core/runtime_error.h"
#include "core/system_error_text.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int OutOfMemory = 7;

[[noreturn]] void accessError(const QString& why, const QString& path) {
    throw RuntimeError(RuntimeError::PathFileAccess,
                       QStringLiteral("Ошибка доступа к пути/файлу: %1: %2").arg(why, path));
}

QString reasonOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на чтение");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинный путь");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        return systemErrorText(error);
    }
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("это папка, а не файл");
    if (S_ISFIFO(mode))
        return QStringLiteral("это именованный канал, а не файл");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("это устройство, а не файл");
    if (S_ISSOCK(mode))
        return QStringLiteral("это сокет, а не файл");
    return QStringLiteral("это не обычный файл");
}

// The limit is shown in whole megabytes, rounded down: 1,572,864 bytes read as 1 МБ.
[[noreturn]] void tooLarge(qint64 maxSize, const QString& path) {
    accessError(QStringLiteral("файл больше %1 МБ").arg(maxSize / (1024 * 1024)), path);
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

// The whole mapped length goes back, not size_, which counts only the bytes read into it.
FileBytes::~FileBytes() {
    if (data_)
        ::munmap(data_, mapped_);
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , mapped_(std::exchange(other.mapped_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    // The old mapping moves into a local whose destructor unmaps it on return, so overwriting the
    // fields below leaks nothing.
    FileBytes gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
    return *this;
}

bool FileBytes::reserve(qint64 capacity) {
    // At least one byte, since mmap refuses a length of zero.
    const size_t wanted = size_t(qMax<qint64>(capacity, 1));
    if (wanted <= mapped_)
        return true;
    // mremap keeps the contents but may move them, so a view() or bytes() taken before a growth
    // would dangle. When it fails the old mapping stays in place and is still owned here.
    void* memory = data_
                       ? ::mremap(data_, mapped_, wanted, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    data_ = static_cast<char*>(memory);
    mapped_ = wanted;
    return true;
}

FileBytes readRegularFile(const QString& path, qint64 maxSize) {
    const auto notFound = [&] {
        return RuntimeError(RuntimeError::FileNotFound, QStringLiteral("Файл не найден: ") + path);
    };
    if (path.isEmpty())
        throw notFound();
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw notFound();
        accessError(reasonOf(errno), path);
    }
    if (!S_ISREG(before.st_mode))
        accessError(kindOf(before.st_mode), path);
    if (before.st_size > maxSize)
        tooLarge(maxSize, path);
    // Without blocking: had a FIFO taken the file's place since, the open would wait for a writer.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        accessError(reasonOf(errno), path);
    // Asked of the descriptor, not the path: the path may name another file by now, and only this
    // answer describes what will be read.
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        accessError(reasonOf(errno), path);
    if (!S_ISREG(opened.st_mode))
        accessError(kindOf(opened.st_mode), path);
    if (opened.st_size > maxSize)
        tooLarge(maxSize, path);
    return readToEnd(file.get(), opened.st_size, maxSize, path);
}

FileBytes readToEnd(int descriptor, qint64 expectedSize, qint64 maxSize, const QString& path) {
    const auto outOfMemory = [&] {
        return RuntimeError(OutOfMemory, QStringLiteral("Недостаточно памяти для файла: ") + path);
    };
    FileBytes bytes;
    // One byte more than expected, so that the end of a file that has not grown is seen without taking
    // more room.
    if (!bytes.reserve(qBound<qint64>(0, expectedSize, maxSize) + 1))
        throw outOfMemory();
    // The buffer must have free room before each read: a read of zero bytes returns 0 and would
    // pass for the end of the file. Room at least doubles, from 64 K up, but stops at maxSize + 1,
    // the one extra byte that shows a file to be over the limit. A steady 100-byte file gets room
    // for 101: once its 100 bytes are in, the next read asks for one byte and gets 0.
    for (;;) {
        // The file has grown: more room.
        if (bytes.size_ == qsizetype(bytes.mapped_) &&
            !bytes.reserve(qMin(qMax<qint64>(bytes.size_ * 2, 64 * 1024), maxSize + 1)))
            throw outOfMemory();
        const ssize_t got =
            ::read(descriptor, bytes.data_ + bytes.size_, bytes.mapped_ - size_t(bytes.size_));
        if (got < 0) {
            // A signal came before any byte was read; nothing is lost by asking again.
            if (errno == EINTR)
                continue;
            accessError(reasonOf(errno), path);
        }
        // A file that has shrunk since it was measured simply ends here, with size_ below the
        // expected size.
        if (got == 0)
            return bytes;
        bytes.size_ += got;
        if (bytes.size_ > maxSize)
            tooLarge(maxSize, path);
    }
}
