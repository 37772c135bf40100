#pragma once

#include "mainwindow/file_identity.h"

#include <QList>
#include <QString>
#include <optional>

// The texts opened lately, the most recent first, each with the reading position it was left at, kept in
// the settings section "RecentFiles" beside "Options" (whose Full and Zkl stay the last text's). A place
// comes back only while the file holds the text it was taken in. An entry whose file is gone stays: a
// book on a stick that is not plugged in comes back with its place.
//
// Also follows which file the view shows, so that the place in it is kept whenever the text gives way
// to another (an open, a paste) and at the unload.
class RecentFiles {
public:
    static constexpr int MaxEntries = 100;
    // Paths of any length must not make the settings file too large to read back.
    static constexpr qsizetype MaxPathBytes = 256 * 1024;

    struct Entry {
        QString path;
        std::optional<FileIdentity> identity; // of the text the place was taken in
        int place = 0;
        int length = 0; // of that text, for the share read; 0 when not known
    };

    // The stored list; what cannot be read is left out. Never fails.
    static QList<Entry> read();

    // A file is in the view, its text just read from it. The place stored for it, when the file still
    // holds the text that place was taken in. An opened file goes first in the list at once, at that
    // place or its start; a file reopened at startup is only followed. A list that cannot be written
    // then is passed over: the file is shown all the same, and its place is kept when it gives way.
    std::optional<int> Shown(const QString& path, int textLength, bool opened);
    // The view's text has no file now (pasted).
    void shownWithoutFile();
    // The file shown, or empty.
    QString shownFile() const { return shown_ ? shown_->path : QString(); }
    // Puts the file shown first in the list with its place; nothing when no file is shown. Throws
    // RuntimeError 75 when the settings cannot be written.
    void keepPlace(int caret, int textLength);
    // Puts a file in the list that was not shown, first, unless it is there already (a new entry's
    // place is its start). Throws as keepPlace.
    static void add(const QString& path);

private:
    static void write(const QList<Entry>& entries);
    // Puts the entry first, in place of the one with its path.
    static void putFirst(const Entry& entry);

    struct ShownFile {
        QString path;
        std::optional<FileIdentity> identity;
    };
    std::optional<ShownFile> shown_;
};
