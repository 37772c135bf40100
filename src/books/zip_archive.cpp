/*
 * Loads the zip module, has it open the bytes, and answers lookups by name on top of it. The
 * module reports trouble as text in a refusal string; this class turns that into a thrown
 * bookRefusal, so callers see one kind of failure.
 */
#include "books/zip_archive.h"

#include "books/book_refusal.h"
#include "books/zip_module.h"
#include "core/program_module.h"

ZipArchive::ZipArchive(const QByteArray& bytes, const BookLimits& limits) {
    QString error;
    // The cast is unchecked: the module's entry has to have exactly the signature of
    // ZipModuleOpen.
    const auto open = reinterpret_cast<ZipModuleOpen>(
        ProgramModule::entry(QString::fromLatin1(ZipModuleFile), ZipModuleEntry, &error));
    if (!open)
        throw bookRefusal(
            QStringLiteral("Книги в архивах (EPUB, DOCX, ODT, FB2.ZIP) не читаются: %1").arg(error));
    QString refusal;
    archive_.reset(open(bytes, limits, &refusal));
    if (!archive_)
        throw bookRefusal(refusal);
    names_ = archive_->names();
    // Of names that differ only in case the last one wins here; find() tries the exact name first,
    // so each stays reachable.
    for (const QString& name : std::as_const(names_))
        namesByLowerCase_.insert(name.toLower(), name);
}

ZipArchive::~ZipArchive() = default;

std::optional<QString> ZipArchive::find(const QString& name) const {
    if (names_.contains(name))
        return name;
    const auto found = namesByLowerCase_.constFind(name.toLower());
    if (found == namesByLowerCase_.constEnd())
        return std::nullopt;
    return *found;
}

QByteArray ZipArchive::read(const QString& name) {
    if (auto bytes = readIfPresent(name))
        return *std::move(bytes);
    throw bookRefusal(QStringLiteral("В архиве нет нужной части книги: %1.").arg(name));
}

std::optional<QByteArray> ZipArchive::readIfPresent(const QString& name) {
    const auto stored = find(name);
    if (!stored)
        return std::nullopt;
    QString refusal;
    // Asks by the stored spelling. A refusal is a failure, while an empty result without one just
    // means no entry.
    std::optional<QByteArray> bytes = archive_->readIfPresent(*stored, &refusal);
    if (!refusal.isEmpty())
        throw bookRefusal(refusal);
    return bytes;
}
