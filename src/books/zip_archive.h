#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ZipModuleArchive;

// A zip container held in memory (EPUB, DOCX, ODT, FB2.ZIP), read within the limits: the number of
// entries, the unpacked size of everything read from it, and each entry's unpacked-to-packed ratio,
// counted on the bytes that really come out, whatever the headers claim. Every refusal is a
// bookRefusal: not a zip or damaged (a bad checksum included), encrypted, or a zip bomb. QuaZip reads
// it in the zip module; without the module every zip is refused, in words.
class ZipArchive {
public:
    ZipArchive(const QByteArray& bytes, const BookLimits& limits);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names as stored, in the archive's order.
    const QStringList& names() const { return names_; }
    // The stored name of an entry, matched exactly or else in any letter case.
    std::optional<QString> find(const QString& name) const;
    // An entry's unpacked bytes; a missing entry is refused (read) or gives nothing (readIfPresent).
    QByteArray read(const QString& name);
    std::optional<QByteArray> readIfPresent(const QString& name);

private:
    std::unique_ptr<ZipModuleArchive> archive_;
    QStringList names_;
    QHash<QString, QString> namesByLowerCase_;
};
