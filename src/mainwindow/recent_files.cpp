/*
 * Stores the recent texts as flat numbered keys such as "1/Path" and "1/Place", and follows the
 * file now in the view. Each change reads the whole list, alters it and writes it back, with the
 * order of the list as the numbering. Shown records the file and its identity in shown_, keepPlace
 * later stores a caret under them, and shownWithoutFile clears them so that keepPlace does
 * nothing.
 */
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
std::optional<qint64> number(const QMap<QString, QString>& values, const QString& key) {
    // A missing key gives an empty string, which fails to convert, so it stays distinct from a
    // stored 0.
    bool ok = false;
    const qint64 value = values.value(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString keyOf(int index, const char* name) {
    return QString::number(index) + u'/' + QLatin1String(name);
}

} // namespace

QList<RecentFiles::Entry> RecentFiles::read() {
    const QMap<QString, QString> values = getSection(App, Section);
    QList<Entry> entries;
    // Every number is tried, so a gap or an entry without a path does not hide those after it. Of
    // two entries with one path the first, more recent one is kept.
    for (int index = 1; index <= MaxEntries; ++index) {
        const QString path = values.value(keyOf(index, "Path"));
        if (path.isEmpty() || std::any_of(entries.cbegin(), entries.cend(),
                                          [&](const Entry& entry) { return entry.path == path; }))
            continue;
        Entry entry;
        entry.path = path;
        const auto size = number(values, keyOf(index, "Size"));
        const auto modified = number(values, keyOf(index, "Modified"));
        // Without a usable size and time the entry is still listed, but Shown will not give its
        // place back.
        if (size && modified && *size >= 0)
            entry.identity = FileIdentity{*size, *modified, values.value(keyOf(index, "Digest")).toLatin1()};
        const auto place = number(values, keyOf(index, "Place"));
        const auto length = number(values, keyOf(index, "Length"));
        // Checked while still 64 bits wide, since narrowing first could turn a huge number into a
        // plausible place. A refused number leaves the 0.
        if (place && *place >= 0 && *place <= INT_MAX)
            entry.place = int(*place);
        if (length && *length >= 0 && *length <= INT_MAX)
            entry.length = int(*length);
        entries.append(entry);
    }
    return entries;
}

void RecentFiles::write(const QList<Entry>& entries) {
    QMap<QString, QString> values;
    qsizetype pathBytes = 0;
    int index = 0;
    for (const Entry& entry : entries) {
        // The sum counts this entry before the test. With paths of 200 and 100 KiB the second
        // brings it to 300, over the 256 allowed, and the list ends there. The first entry is
        // exempt, so the latest text is stored however long its path.
        pathBytes += entry.path.toUtf8().size();
        if (index == MaxEntries || (index > 0 && pathBytes > MaxPathBytes))
            break;
        ++index;
        values.insert(keyOf(index, "Path"), entry.path);
        values.insert(keyOf(index, "Place"), QString::number(entry.place));
        values.insert(keyOf(index, "Length"), QString::number(entry.length));
        if (entry.identity) {
            values.insert(keyOf(index, "Size"), QString::number(entry.identity->size));
            values.insert(keyOf(index, "Modified"), QString::number(entry.identity->modified));
            values.insert(keyOf(index, "Digest"), QString::fromLatin1(entry.identity->digest));
        }
    }
    saveSection(App, Section, values);
}

void RecentFiles::putFirst(const Entry& first) {
    QList<Entry> entries = read();
    entries.removeIf([&](const Entry& entry) { return entry.path == first.path; });
    entries.prepend(first);
    write(entries);
}

std::optional<int> RecentFiles::Shown(const QString& path, int textLength, bool opened) {
    shown_ = ShownFile{path, identifyFile(path)};
    std::optional<int> place;
    // A file that could not be identified cannot be matched to a stored text, so no place is
    // returned.
    if (shown_->identity) {
        for (const Entry& entry : read()) {
            if (entry.path == path) {
                // The identity must match, not the path alone, as the file may have been rewritten
                // since. The cap keeps the caret inside the text: a place of 500 in a text of 300
                // becomes 300.
                if (entry.identity && shown_->identity->holdsTextOf(*entry.identity))
                    place = qMin(entry.place, textLength);
                break;
            }
        }
    }
    // Comes after the lookup, because putFirst replaces the very entry the place was read from.
    if (opened)
        contained([&] { putFirst(Entry{path, shown_->identity, place.value_or(0), textLength}); });
    return place;
}

void RecentFiles::shownWithoutFile() {
    shown_.reset();
}

void RecentFiles::keepPlace(int caret, int textLength) {
    // The identity is the one taken when the file was shown, not a fresh one. If the file has
    // changed on disk since, the place stays tied to the text it was taken in.
    if (shown_)
        putFirst(Entry{shown_->path, shown_->identity, caret, textLength});
}

void RecentFiles::add(const QString& path) {
    QList<Entry> entries = read();
    if (std::any_of(entries.cbegin(), entries.cend(), [&](const Entry& entry) { return entry.path == path; }))
        return;
    // Length 0 means not known, so the menu shows no share for this entry.
    entries.prepend(Entry{path, identifyFile(path), 0, 0});
    write(entries);
}
