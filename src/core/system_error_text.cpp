/*
 * Maps error codes to fixed Russian phrases through two independent switches, one for errno values
 * and one for Qt's file device errors. Neither function keeps state or reads errno itself, so the
 * caller must save the number before another call changes it. The phrases start in lower case and
 * have no full stop, because callers put them after a colon inside a longer message.
 */
#include "core/system_error_text.h"

#include <cerrno>

QString systemErrorText(int error) {
    switch (error) {
    // Zero means that no system call left a number, so no cause can be named. causeOf in
    // safe_write.cpp doesn't come here with it but asks fileDeviceErrorText instead.
    case 0:
        return QStringLiteral("причина неизвестна");
    case EPERM:
        return QStringLiteral("действие не разрешено");
    // Names both a file and a folder, since the number alone doesn't tell which is missing.
    // causeOf words this one itself, as a missing folder, because a file about to be written need
    // not exist.
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case EINTR:
        return QStringLiteral("действие прервано");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("нет такого устройства");
    // Also reached without a failed system call: writeAllToDisk passes EBADF itself when the file
    // has no handle.
    case EBADF:
        return QStringLiteral("недопустимый дескриптор файла");
    // On Linux EWOULDBLOCK is the same number, so a case of its own would be a duplicate and not
    // compile.
    case EAGAIN:
        return QStringLiteral("ресурс временно недоступен");
    case ENOMEM:
        return QStringLiteral("недостаточно памяти");
    case EACCES:
        return QStringLiteral("нет прав доступа");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл или устройство заняты");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case EXDEV:
        return QStringLiteral("файлы на разных дисках");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("на месте файла находится папка");
    case EINVAL:
        return QStringLiteral("недопустимый аргумент");
    // ENFILE is the limit of the whole system and EMFILE that of this process; both read the same
    // to the user.
    case ENFILE:
    case EMFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EFBIG:
        return QStringLiteral("файл больше допустимого размера");
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case ESPIPE:
        return QStringLiteral("файл не допускает перемещения по нему");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case EMLINK:
        return QStringLiteral("слишком много ссылок");
    case EPIPE:
        return QStringLiteral("канал закрыт");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла или путь");
    case ENOTEMPTY:
        return QStringLiteral("папка не пуста");
    case ELOOP:
        return QStringLiteral("слишком много символических ссылок");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case ESTALE:
        return QStringLiteral("сетевой файл больше недоступен");
    case ETIMEDOUT:
        return QStringLiteral("время ожидания истекло");
    case ECONNREFUSED:
        return QStringLiteral("в соединении отказано");
    case ENOTCONN:
    case ESHUTDOWN:
        return QStringLiteral("нет соединения");
    // ENOTSUP has the same value on Linux and is covered here too.
    case EOPNOTSUPP:
        return QStringLiteral("действие не поддерживается");
    case ENOMEDIUM:
        return QStringLiteral("нет носителя в устройстве");
    // Keeps the number visible, so an unlisted error can still be looked up: 71 gives "системная
    // ошибка номер 71".
    default:
        return QStringLiteral("системная ошибка номер %1").arg(error);
    }
}

QString fileDeviceErrorText(QFileDevice::FileError error) {
    // No default here, so a compiler that checks switches over enums can point out an enumerator
    // without a text.
    switch (error) {
    case QFileDevice::NoError:
        return QStringLiteral("причина неизвестна");
    case QFileDevice::ReadError:
        return QStringLiteral("ошибка чтения");
    case QFileDevice::WriteError:
        return QStringLiteral("ошибка записи");
    case QFileDevice::FatalError:
        return QStringLiteral("неустранимая ошибка");
    // Qt's value doesn't say which resource ran out, so the text names both.
    case QFileDevice::ResourceError:
        return QStringLiteral("не хватает ресурсов (места или памяти)");
    case QFileDevice::OpenError:
        return QStringLiteral("файл не открывается");
    case QFileDevice::AbortError:
        return QStringLiteral("действие прервано");
    case QFileDevice::TimeOutError:
        return QStringLiteral("время ожидания истекло");
    case QFileDevice::UnspecifiedError:
        return QStringLiteral("причина неизвестна");
    case QFileDevice::RemoveError:
        return QStringLiteral("файл не удаляется");
    case QFileDevice::RenameError:
        return QStringLiteral("файл не переименовывается");
    case QFileDevice::PositionError:
        return QStringLiteral("ошибка перемещения по файлу");
    case QFileDevice::ResizeError:
        return QStringLiteral("размер файла не меняется");
    case QFileDevice::PermissionsError:
        return QStringLiteral("права на файл не меняются");
    case QFileDevice::CopyError:
        return QStringLiteral("файл не копируется");
    }
    // Reached only by a value that matches none of the cases, such as a number cast to the enum.
    return QStringLiteral("причина неизвестна");
}
