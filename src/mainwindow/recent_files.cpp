#include "mainwindow/recent_files.h"

#include "core/containment.h"
#include "mainwindow/settings_store.h"

#include <QMap>

#include <algorithm>
#include <climits>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("RecentFiles");

// A stored number that is not one reads as nothing.
std::optional<qint64> Number(const QMap<QString, QString>& values, const QString& key) {
    bool ok = false;
    const qint64 value = values.value(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString KeyOf(int index, const char* name) {
    return QString::number(index) + u'/' + QLatin1String(name);
}

} // namespace

QList<RecentFiles::Entry> RecentFiles::Read() {
    const QMap<QString, QString> values = GetSection(App, Section);
    QList<Entry> entries;
    for (int index = 1; index <= MaxEntries; ++index) {
        const QString path = values.value(KeyOf(index, "Path"));
        if (path.isEmpty() || std::any_of(entries.cbegin(), entries.cend(),
                                          [&](const Entry& entry) { return entry.path == path; }))
            continue;
        Entry entry;
        entry.path = path;
        const auto size = Number(values, KeyOf(index, "Size"));
        const auto modified = Number(values, KeyOf(index, "Modified"));
        if (size && modified && *size >= 0)
            entry.identity = FileIdentity{*size, *modified, values.value(KeyOf(index, "Digest")).toLatin1()};
        const auto place = Number(values, KeyOf(index, "Place"));
        const auto length = Number(values, KeyOf(index, "Length"));
        if (place && *place >= 0 && *place <= INT_MAX)
            entry.place = int(*place);
        if (length && *length >= 0 && *length <= INT_MAX)
            entry.length = int(*length);
        entries.append(entry);
    }
    return entries;
}

void RecentFiles::Write(const QList<Entry>& entries) {
    QMap<QString, QString> values;
    qsizetype pathBytes = 0;
    int index = 0;
    for (const Entry& entry : entries) {
        pathBytes += entry.path.toUtf8().size();
        if (index == MaxEntries || (index > 0 && pathBytes > MaxPathBytes))
            break;
        ++index;
        values.insert(KeyOf(index, "Path"), entry.path);
        values.insert(KeyOf(index, "Place"), QString::number(entry.place));
        values.insert(KeyOf(index, "Length"), QString::number(entry.length));
        if (entry.identity) {
            values.insert(KeyOf(index, "Size"), QString::number(entry.identity->size));
            values.insert(KeyOf(index, "Modified"), QString::number(entry.identity->modified));
            values.insert(KeyOf(index, "Digest"), QString::fromLatin1(entry.identity->digest));
        }
    }
    SaveSection(App, Section, values);
}

void RecentFiles::PutFirst(const Entry& first) {
    QList<Entry> entries = Read();
    entries.removeIf([&](const Entry& entry) { return entry.path == first.path; });
    entries.prepend(first);
    Write(entries);
}

std::optional<int> RecentFiles::Shown(const QString& path, int textLength, bool opened) {
    shown_ = ShownFile{path, IdentifyFile(path)};
    std::optional<int> place;
    if (shown_->identity) {
        for (const Entry& entry : Read()) {
            if (entry.path == path) {
                if (entry.identity && shown_->identity->holdsTextOf(*entry.identity))
                    place = qMin(entry.place, textLength);
                break;
            }
        }
    }
    if (opened)
        Contained([&] { PutFirst(Entry{path, shown_->identity, place.value_or(0), textLength}); });
    return place;
}

void RecentFiles::ShownWithoutFile() {
    shown_.reset();
}

void RecentFiles::KeepPlace(int caret, int textLength) {
    if (shown_)
        PutFirst(Entry{shown_->path, shown_->identity, caret, textLength});
}

void RecentFiles::Add(const QString& path) {
    QList<Entry> entries = Read();
    if (std::any_of(entries.cbegin(), entries.cend(), [&](const Entry& entry) { return entry.path == path; }))
        return;
    entries.prepend(Entry{path, IdentifyFile(path), 0, 0});
    Write(entries);
}
