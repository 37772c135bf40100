#pragma once

#include "platform/registry_backend.h"

#include <QString>
#include <QVariant>

// Reads one registry value through the backend: a QString for types 1, 2 and 7 (Windows-1251 text; a
// list keeps its strings separated by zero characters), a QByteArray for type 3, a qint32 for type 4.
// A key that does not open gives defaultValue. A missing value or any other type raises
// RuntimeError 1001 "Unsupported value type". The key is closed on every path.
QVariant QueryRegistryValue(RegistryBackend& backend, RegistryBackend::Handle root, const QString& keyPath,
                            const QString& valueName, const QVariant& defaultValue = QVariant());

// The registered owner and organization of the installation, "" when the key does not open. Raise
// RuntimeError 1001 when the value is missing or of an unsupported type.
QString GetRegisteredOwner(RegistryBackend& backend);
QString GetRegisteredOrganization(RegistryBackend& backend);
