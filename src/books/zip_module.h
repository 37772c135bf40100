#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the zip module and the program say to each other: an archive opened by the module's entry
// point, read through this interface. A refusal comes back as its sentence (no exception crosses the
// module's edge); the program makes it a bookRefusal again.
class ZipModuleArchive {
public:
    virtual ~ZipModuleArchive() = default;
    virtual QStringList names() const = 0;
    // An entry's bytes (a stored name), nothing when it is missing; *refusal set when refused.
    virtual std::optional<QByteArray> readIfPresent(const QString& name, QString* refusal) = 0;
};
// A new archive, or null with *refusal set.
using ZipModuleOpen = ZipModuleArchive* (*)(const QByteArray& bytes, const BookLimits& limits,
                                            QString* refusal);

inline const char ZipModuleFile[] = "libvocalibrum-zip.so";
// Named with the version of this interface: a module of another version is not taken for one.
inline const char ZipModuleEntry[] = "vocalibrum_open_zip_1";
