#pragma once

#include "books/book.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QuaZip;

// ZipArchive's work through QuaZip, in the zip module (QuaZip is loaded when the first zip is opened):
// the limits and refusals, each a bookRefusal. Names are matched exactly here; ZipArchive finds the
// stored name of an entry asked for in another letter case.
class ZipContainer {
public:
    ZipContainer(const QByteArray& bytes, const BookLimits& limits);
    ~ZipContainer();
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

    // Entry names as stored, in the archive's order.
    const QStringList& names() const { return names_; }
    // An entry's unpacked bytes, nothing for a name the archive does not store.
    std::optional<QByteArray> readIfPresent(const QString& storedName);

private:
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QuaZip> zip_;
    BookLimits limits_;
    QStringList names_;
    qint64 unpacked_ = 0;
};
