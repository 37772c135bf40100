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

// ZipArchive's work through QuaZip, in the zip module (QuaZip is loaded when the first zip is opened):
// the same limits and refusals, each a bookRefusal.
class ZipContainer {
public:
    ZipContainer(const QByteArray& bytes, const BookLimits& limits);
    ~ZipContainer();
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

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
