#include "core/safe_write.h"

#include "core/runtime_error.h"
#include "core/system_error_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;

// The cause in words: the common ones in the user's language, the rest as the system words them.
QString causeOf(int error, QFileDevice::FileError deviceError) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case EFBIG:
        return QStringLiteral("файл больше допустимого размера");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EISDIR:
        return QStringLiteral("на месте файла находится папка");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case ENOENT:
        return QStringLiteral("папка не существует");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        break;
    }
    // The system's own texts would be English on many machines.
    return error != 0 ? systemErrorText(error) : fileDeviceErrorText(deviceError);
}

// The mode a written file gets: that of the file it replaces, else the owner's alone.
mode_t modeFor(const QString& finalPath) {
    struct stat existing = {};
    if (::stat(QFile::encodeName(finalPath).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 0777;
    return OwnerOnly;
}

[[noreturn]] void fail(const QString& path, const QString& cause) {
    throw RuntimeError(
        RuntimeError::PathFileAccess,
        QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), cause));
}

} // namespace

bool writeAllToDisk(QFileDevice& file, const QString& finalPath, const QByteArray& bytes, QString* why) {
    const auto failed = [&](int error) {
        if (why)
            *why = causeOf(error, file.error());
        return false;
    };
    const int handle = file.handle();
    if (handle < 0)
        return failed(EBADF);
    // Before any byte is in it, so nobody else can read the text meanwhile.
    if (::fchmod(handle, modeFor(finalPath)) != 0)
        return failed(errno);
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return failed(errno);
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed(errno);
    if (::fsync(handle) != 0)
        return failed(errno);
    return true;
}

void writeFileSafely(const QString& path, const QByteArray& bytes) {
    if (QFileInfo(path).isDir())
        fail(path, causeOf(EISDIR, QFileDevice::NoError));
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        fail(path, causeOf(errno, file.error()));
    QString why;
    if (!writeAllToDisk(file, path, bytes, &why)) {
        file.cancelWriting();
        fail(path, why);
    }
    errno = 0;
    if (!file.commit())
        fail(path, causeOf(errno, file.error()));
}
