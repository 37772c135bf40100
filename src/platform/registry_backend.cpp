/*
 * Answers registry-style open, query and close calls from maps in memory, in one backend filled
 * from the user's account and one filled by tests. Opening a key gives a number that stays valid
 * until it is closed; a query checks that number first, then looks the value up by its lower-cased
 * name. Both backends leave the size and buffer rules to answerQuery and convert text through
 * toAnsi.
 */
#include "platform/registry_backend.h"

#include <cstring>
#include <iconv.h>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_PARAMETER = 87;

// The answer of RegQueryValueExA for a value that exists.
long answerQuery(quint32 valueType, const QByteArray& value, quint32* type, char* data, quint32* size) {
    // Set before the size checks, so the type is known even when the buffer proves too small.
    if (type)
        *type = valueType;
    // A buffer of unknown length cannot be filled, but asking for the type alone succeeds.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : RegistryBackend::ERROR_SUCCESS;
    const auto needed = quint32(value.size());
    // Read before *size is overwritten with the need. A five-byte value and room for four gives
    // ERROR_MORE_DATA and *size = 5, which the caller can use for a second call.
    const quint32 room = *size;
    *size = needed;
    if (!data)
        return RegistryBackend::ERROR_SUCCESS;
    if (needed > room) {
        // The contents are unspecified; make a reader that uses them anyway see rubbish.
        std::memset(data, 0xCD, room);
        return RegistryBackend::ERROR_MORE_DATA;
    }
    std::memcpy(data, value.constData(), needed);
    return RegistryBackend::ERROR_SUCCESS;
}

// The zero counts in size(), so the lengths reported to callers include it.
QByteArray terminated(const QByteArray& bytes) {
    return bytes + '\0';
}

const QString currentVersionKey = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");

} // namespace

// Linux backend

LinuxRegistryBackend::LinuxRegistryBackend() {
    // Without an account entry no owner is stored, and a query for it gives ERROR_FILE_NOT_FOUND.
    if (const passwd* entry = getpwuid(getuid())) {
        const QString owner = fullNameFromGecos(entry->pw_gecos, entry->pw_name);
        values_.insert_or_assign(QStringLiteral("registeredowner"), terminated(toAnsi(owner)));
    }
    values_.insert_or_assign(QStringLiteral("registeredorganization"), terminated(QByteArray()));
}

QString LinuxRegistryBackend::fullNameFromGecos(const QByteArray& gecos, const QByteArray& login) {
    // The full name is the part before the first comma: "Full Name,Room 5" gives "Full Name",
    // while ",,," gives the login.
    const qsizetype comma = gecos.indexOf(',');
    const QString fullName = QString::fromUtf8(comma < 0 ? gecos : gecos.left(comma));
    if (fullName.trimmed().isEmpty())
        return QString::fromUtf8(login);
    return fullName;
}

// Gives one byte per letter, and '?' for a letter the code page lacks: U+042F becomes 0xDF.
QByteArray LinuxRegistryBackend::toAnsi(const QString& text) {
    QByteArray result;
    result.reserve(text.size());
    // Opened at the first letter beyond ASCII: opening it loads the code page's module.
    iconv_t converter = iconv_t(-1);
    bool opened = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            result += char(c.unicode());
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // nothing outside the Basic Multilingual Plane is in the code page
            result += '?';
            continue;
        }
        char out = '?';
        // The flag is set even if opening fails, so it is tried once per call and the other
        // non-ASCII letters become '?'.
        if (!std::exchange(opened, true))
            converter = iconv_open("WINDOWS-1251", "UTF-8");
        if (converter != iconv_t(-1) && !c.isSurrogate()) {
            QByteArray utf8 = QString(c).toUtf8();
            char* in = utf8.data();
            size_t inLeft = size_t(utf8.size());
            char* outPtr = &out;
            size_t outLeft = 1;
            if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 0)
                out = '?';
            // Resets the conversion state, so a letter that failed cannot affect the next one.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
        result += out;
    }
    if (converter != iconv_t(-1))
        iconv_close(converter);
    return result;
}

long LinuxRegistryBackend::openKey(Handle root, const QString& subKey, quint32 access, Handle* result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    // Tested before the access rights, so an unknown key is reported as not found whatever access
    // is asked.
    if (root != HKEY_LOCAL_MACHINE || subKey.compare(currentVersionKey, Qt::CaseInsensitive) != 0)
        return ERROR_FILE_NOT_FOUND;
    // The machine-wide part is not the user's to change.
    if (access & ~KEY_READ)
        return ERROR_ACCESS_DENIED;
    *result = next_++;
    // next_ has already moved on, so the next open gets another number and a closed handle stays
    // refused.
    open_.insert(*result);
    return ERROR_SUCCESS;
}

long LinuxRegistryBackend::queryValue(Handle key, const QString& valueName, quint32* type, char* data,
                                      quint32* size) {
    if (!open_.contains(key))
        return ERROR_INVALID_HANDLE;
    const auto found = values_.find(valueName.toLower());
    if (found == values_.end())
        return ERROR_FILE_NOT_FOUND;
    return answerQuery(REG_SZ, found->second, type, data, size);
}

long LinuxRegistryBackend::closeKey(Handle key) {
    // erase returns how many it removed, so closing the same handle twice fails the second time.
    return open_.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Test double

QString MemoryRegistryBackend::keyName(Handle root, const QString& subKey) {
    // Root 0x1f with "Soft\Key" gives "1f\soft\key", which makes key lookups ignore case.
    return QString::number(root, 16) + QLatin1Char('\\') + subKey.toLower();
}

void MemoryRegistryBackend::setKey(Handle root, const QString& subKey) {
    // Indexing creates the key without values if it is absent and leaves an existing one
    // untouched.
    keys_[keyName(root, subKey)];
}

void MemoryRegistryBackend::setValue(Handle root, const QString& subKey, const QString& valueName,
                                     quint32 type, const QByteArray& data) {
    keys_[keyName(root, subKey)][valueName.toLower()] = Value{type, data};
}

void MemoryRegistryBackend::setString(Handle root, const QString& subKey, const QString& valueName,
                                      const QString& text) {
    setValue(root, subKey, valueName, REG_SZ, terminated(LinuxRegistryBackend::toAnsi(text)));
}

long MemoryRegistryBackend::openKey(Handle root, const QString& subKey, quint32 access, Handle* result) {
    // Noted before any check, so a refused open leaves its access here too.
    lastAccess = access;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    const QString name = keyName(root, subKey);
    if (!keys_.contains(name))
        return ERROR_FILE_NOT_FOUND;
    *result = next_++;
    open_[*result] = name;
    ++opened_;
    return ERROR_SUCCESS;
}

long MemoryRegistryBackend::queryValue(Handle key, const QString& valueName, quint32* type, char* data,
                                       quint32* size) {
    // Queries on bad handles are logged as well; 0 stands for one that only asks for the size.
    querySizes.push_back(data && size ? *size : 0);
    const auto openKey = open_.find(key);
    if (openKey == open_.end())
        return ERROR_INVALID_HANDLE;
    // The handle holds only the key's name, so values set after the opening are found too.
    const Values& values = keys_.at(openKey->second);
    const auto found = values.find(valueName.toLower());
    if (found == values.end())
        return ERROR_FILE_NOT_FOUND;
    return answerQuery(found->second.type, found->second.data, type, data, size);
}

long MemoryRegistryBackend::closeKey(Handle key) {
    if (!open_.erase(key))
        return ERROR_INVALID_HANDLE;
    // Counts only handles that were open, so it can be compared with opened_.
    ++closed_;
    return ERROR_SUCCESS;
}
