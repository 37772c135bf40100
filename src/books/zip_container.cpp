/*
 * Opens a zip over a memory buffer with QuaZip, lists its entries, and unpacks them on request in
 * chunks, checking the limits as the bytes come out. The count in unpacked_ runs on over all reads
 * of one container, so reading the same entry twice uses up the room twice.
 */
#include "books/zip_container.h"

#include "books/book_refusal.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

RuntimeError damaged() {
    return bookRefusal(QStringLiteral("Архив повреждён или это не архив ZIP."));
}

QString sizeText(qint64 bytes) {
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 МБ").arg(bytes / (1024 * 1024))
                                : QStringLiteral("%1 КБ").arg(bytes / 1024);
}

RuntimeError bomb(qint64 limit) {
    return bookRefusal(
        QStringLiteral("Архив распаковывается больше чем в %1: похоже на «zip-бомбу».").arg(sizeText(limit)));
}

} // namespace

ZipContainer::ZipContainer(const QByteArray& bytes, const BookLimits& limits)
    : bytes_(bytes)
    , buffer_(&bytes_)
    , zip_(std::make_unique<QuaZip>(&buffer_))
    , limits_(limits) {
    if (!zip_->open(QuaZip::mdUnzip))
        throw damaged();
    const int count = zip_->getEntriesCount();
    if (count < 0)
        throw damaged();
    if (count > limits_.maxArchiveEntries)
        throw bookRefusal(QStringLiteral("В архиве больше %1 файлов.").arg(limits_.maxArchiveEntries));
    for (bool more = zip_->goToFirstFile(); more; more = zip_->goToNextFile()) {
        const QString name = zip_->getCurrentFileName();
        names_.append(name);
    }
    // The loop ends alike after the last entry and on an error; only the error code tells them
    // apart.
    if (zip_->getZipError() != UNZ_OK)
        throw damaged();
}

ZipContainer::~ZipContainer() = default;

std::optional<QByteArray> ZipContainer::readIfPresent(const QString& storedName) {
    if (!names_.contains(storedName))
        return std::nullopt;
    if (!zip_->setCurrentFile(storedName, QuaZip::csSensitive))
        throw damaged();
    QuaZipFileInfo64 info;
    if (!zip_->getCurrentFileInfo(&info))
        throw damaged();
    if (info.isEncrypted())
        throw bookRefusal(QStringLiteral("Книга зашифрована: архив защищён паролем."));
    // The room may have gone below zero after a refused read; cast to unsigned, that would be a
    // huge number and let anything through.
    const qint64 room = limits_.maxUnpackedSize - unpacked_;
    if (info.uncompressedSize > quint64(qMax<qint64>(room, 0)))
        throw bomb(limits_.maxUnpackedSize);
    QuaZipFile file(zip_.get());
    if (!file.open(QIODevice::ReadOnly))
        throw damaged();
    // At least 1, since the ratio below divides by it.
    const qint64 packed = qMax<qint64>(qint64(info.compressedSize), 1);
    QByteArray out;
    // A header may lie about the size; what is reserved on its word stays within what could be true.
    out.reserve(qsizetype(qMin<quint64>(info.uncompressedSize, quint64(packed) * limits_.maxPackRatio)));
    char chunk[64 * 1024];
    qint64 got = 0;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        unpacked_ += got;
        out.append(chunk, got);
        if (unpacked_ > limits_.maxUnpackedSize)
            throw bomb(limits_.maxUnpackedSize);
        // Small entries up to ratioFloor are exempt. The division drops the remainder: with 1000
        // packed bytes and a limit of 100, the refusal comes at 101000 bytes.
        if (out.size() > limits_.ratioFloor && out.size() / packed > limits_.maxPackRatio)
            throw bookRefusal(QStringLiteral("Файл в архиве сжат больше чем в %1 раз, а так сжимают только "
                                             "«zip-бомбы».")
                                  .arg(limits_.maxPackRatio));
    }
    const bool failed = got < 0;
    // Closed before the error is asked for, because the checksum is verified on closing.
    file.close();
    if (failed || file.getZipError() != UNZ_OK)
        throw damaged();
    return out;
}
