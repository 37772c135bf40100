/*
 * Reads registry values through a backend and converts each by its stored type. GetRegisteredOwner
 * and GetRegisteredOrganization share registeredValue, which picks the key by the system version
 * and turns the answer into text. QueryRegistryValue opens the key, queries it, enlarges the
 * buffer if told to, and converts. A key that cannot be opened gives the caller's default, while a
 * type with no conversion throws.
 */
#include "mainwindow/registry_reader.h"

#include "core/runtime_error.h"
#include "document/cp1251.h"
#include "platform/system_folder.h"

#include <QtEndian>

namespace {

constexpr quint32 initialBufferSize = 1024;

// Closes the key however the reader leaves.
class OpenKey {
public:
    OpenKey(RegistryBackend& backend, RegistryBackend::Handle handle)
        : backend_(backend)
        , handle_(handle) {}
    ~OpenKey() { backend_.closeKey(handle_); }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

private:
    RegistryBackend& backend_;
    RegistryBackend::Handle handle_;
};

// The first count bytes of the buffer as text; a size too small for the terminator gives "".
QString leadingText(const QByteArray& buffer, qint64 count) {
    // The lower bound matters for an empty value: a size of 0 less one terminator is -1, which
    // becomes 0 and gives "".
    return cp1251Decode(buffer.left(qBound<qint64>(0, count, buffer.size())));
}

QString registeredValue(RegistryBackend& backend, const QString& valueName) {
    // A negative version word is the consumer family, which kept the values elsewhere.
    const QString keyPath = qint32(GetVersion()) < 0
                                ? QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion")
                                : QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
    const QVariant value =
        QueryRegistryValue(backend, RegistryBackend::HKEY_LOCAL_MACHINE, keyPath, valueName, QString());
    // The stored type decides what comes back, so bytes and numbers are turned into text here as
    // well. The default passed above is an empty string, so a key that does not open reads as "".
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return cp1251Decode(value.toByteArray());
    case QMetaType::Int:
        return QString::number(value.toInt());
    default:
        return QString();
    }
}

} // namespace

QVariant QueryRegistryValue(RegistryBackend& backend, RegistryBackend::Handle root, const QString& keyPath,
                            const QString& valueName, const QVariant& defaultValue) {
    QVariant result = defaultValue;

    RegistryBackend::Handle key = 0;
    if (backend.openKey(root, keyPath, RegistryBackend::KEY_READ, &key) != RegistryBackend::ERROR_SUCCESS)
        return result;
    // Made only after the open succeeded, so a failed open closes nothing. From here on the key is
    // closed on return and on a throw alike.
    const OpenKey closer(backend, key);

    QByteArray buffer(initialBufferSize, '\0');
    quint32 size = initialBufferSize;
    quint32 type = 0;
    // On this answer size has been set to the bytes needed, so a value of 3000 bytes gets a buffer
    // of 3000 and a second query. A value that fits in the first 1024 takes one call.
    if (backend.queryValue(key, valueName, &type, buffer.data(), &size) == RegistryBackend::ERROR_MORE_DATA) {
        buffer = QByteArray(qsizetype(size), '\0');
        backend.queryValue(key, valueName, &type, buffer.data(), &size);
    }
    // The second answer is not examined: never read past the buffer whatever size it left.
    const qint64 valueSize = qMin<qint64>(size, buffer.size());

    switch (type) {
    case RegistryBackend::REG_SZ:
    case RegistryBackend::REG_EXPAND_SZ:
        // Leaves out the terminator: "Ann" is stored in 4 bytes, of which 3 are decoded.
        result = leadingText(buffer, valueSize - 1);
        break;
    case RegistryBackend::REG_BINARY:
        result = buffer.left(valueSize);
        break;
    case RegistryBackend::REG_DWORD:
        // The bytes are little-endian whatever the host's order. The result is signed, so FF FF FF
        // FF comes out as -1.
        result = qFromLittleEndian<qint32>(buffer.constData());
        break;
    case RegistryBackend::REG_MULTI_SZ:
        // Two zero bytes end the list, one for the last string and one for the list itself. The
        // zeros between the strings stay in the bytes that are decoded.
        result = leadingText(buffer, valueSize - 2);
        break;
    default:
        // A type the query left at 0 ends here too, not at the default.
        throw RuntimeError(RuntimeError::UnsupportedValueType, QStringLiteral("Unsupported value type"));
    }
    return result;
}

QString GetRegisteredOwner(RegistryBackend& backend) {
    return registeredValue(backend, QStringLiteral("RegisteredOwner"));
}

QString GetRegisteredOrganization(RegistryBackend& backend) {
    return registeredValue(backend, QStringLiteral("RegisteredOrganization"));
}
