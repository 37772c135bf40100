/*
 * Turns the text of a character file into a CharacterProfile, or throws, so a caller gets no
 * half-filled profile. The bytes are read in one go under a size limit, split at newlines, and
 * each trimmed line is matched against the known keys. Apart from a missing file, refusals go
 * through malformed(), which does not return, so the parsing code carries no error results.
 */
#include "reading/agent/character_file.h"

#include "core/runtime_error.h"
#include "core/system_error_text.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

const QString kFormatLine = QStringLiteral("format=vocalibrum-character 1");

[[noreturn]] void malformed(const QString& path, const QString& why) {
    throw RuntimeError(RuntimeError::PathFileAccess,
                       QStringLiteral("Ошибка доступа к пути/файлу: %1 (%2)").arg(path, why));
}

// The whole value must be a decimal integer from low to high, both included: for speed 1000
// passes, while 1001, "70%" and an empty value throw.
int number(const QString& path, const QString& value, int low, int high) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        malformed(path, QStringLiteral("число вне пределов: %1").arg(value));
    return number;
}

} // namespace

CharacterProfile loadCharacterFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw RuntimeError(RuntimeError::FileNotFound, QStringLiteral("Файл не найден: %1").arg(path));
    QFile file(path);
    // Cleared so that a nonzero errno after a failed open belongs to this attempt; when it stays
    // zero, the QFile error gives the text.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        malformed(path, errno != 0 ? systemErrorText(errno) : fileDeviceErrorText(file.error()));
    // A character file is a few lines; anything large is not one, and is refused rather than read in
    // part (a line cut at the limit would read as another value).
    constexpr qint64 largest = 64 * 1024;
    errno = 0;
    // Asks for one byte over the limit: a file of exactly 65536 bytes passes, and a longer one
    // shows itself by yielding 65537.
    const QByteArray bytes = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError)
        malformed(path, errno != 0 ? systemErrorText(errno) : fileDeviceErrorText(file.error()));
    if (bytes.size() > largest)
        malformed(path, QStringLiteral("файл больше 64 КБ"));

    CharacterProfile profile;
    bool formatSeen = false;
    for (const QString& raw : QString::fromUtf8(bytes).split(u'\n')) {
        // Trimming also removes the carriage return of a CRLF line end.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!formatSeen) {
            if (line != kFormatLine)
                malformed(path, QStringLiteral("не файл персонажа"));
            formatSeen = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Refuses both a missing sign (-1) and an empty key (0). Only the first sign splits, so
        // "voice=a=b" gives the voice "a=b".
        if (equals <= 0)
            malformed(path, QStringLiteral("строка без «=»: %1").arg(line));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // An empty voice falls through to the last branch and is refused. A repeated key
        // overwrites the earlier value.
        if (key == u"voice" && !value.isEmpty())
            profile.voice = value;
        else if (key == u"speed")
            profile.speed = number(path, value, 0, 1000);
        else if (key == u"pitch")
            profile.pitch = number(path, value, 0, 1000);
        else if (key == u"volume")
            profile.volume = number(path, value, 0, 200);
        else
            malformed(path, QStringLiteral("неизвестная строка: %1").arg(line));
    }
    // Catches a file that is empty or holds only blank lines and comments.
    if (!formatSeen)
        malformed(path, QStringLiteral("не файл персонажа"));
    return profile;
}
