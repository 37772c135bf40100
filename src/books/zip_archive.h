#pragma once

#include "books/book.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QuaZip;

// A zip container held in memory (EPUB, DOCX, ODT, FB2.ZIP), read within the limits: the number of
// entries, the unpacked size of everything read from it, and each entry's unpacked-to-packed ratio,
// counted on the bytes that really come out, whatever the headers claim. Every refusal is a
// BookRefusal: not a zip or damaged (a bad checksum included), encrypted, or a zip bomb.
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
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QuaZip> zip_;
    BookLimits limits_;
    QStringList names_;
    QHash<QString, QString> namesByLowerCase_;
    qint64 unpacked_ = 0;
};
