#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline bool startsAsZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

// What the choice of a reader looks at: the name, the bytes and, for a zip, its entries.
struct BookFile {
    QString fileName; // lower case
    QByteArray bytes;
    bool zip = false;        // the bytes begin as a zip archive
    QStringList zipNames;    // its entries, when it opens
    QByteArray zipMimetype;  // the "mimetype" entry of EPUB and OpenDocument containers
    QByteArray head() const; // the first bytes, past a byte order mark and white space

    bool nameEndsWith(const char* suffix) const { return fileName.endsWith(QLatin1String(suffix)); }
    bool zipHas(const QString& name) const { return zipNames.contains(name, Qt::CaseInsensitive); }
};

// One book format: how it is told and how its text is read.
class BookReader {
public:
    virtual ~BookReader() = default;
    // The status bar's tag.
    virtual QString format() const = 0;
    // By content first; the extension names the format where content alone cannot tell (a damaged
    // file is then refused by its reader rather than shown as a text).
    virtual bool recognises(const BookFile& file) const = 0;
    // The plain text (lines parted by "\n"); a bookRefusal when the file cannot be read as this format.
    virtual QString read(const QByteArray& bytes, const BookLimits& limits) const = 0;
};
