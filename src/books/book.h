#pragma once

#include <QString>
#include <QtGlobal>

// A book turned into the view's plain text: a paragraph per line (lines parted by "\n"), headings on lines
// of their own, notes and tables of contents left out. format is the status bar's tag for it ("FB2",
// "EPUB", "PDF", "HTML", "DOCX", "ODT", "RTF").
struct Book {
    QString text;
    QString format;
};

// What a hostile or broken file may cost before it is refused.
struct BookLimits {
    // A book file larger than this is not read (the same bound as for plain text).
    qint64 maxFileSize = 256 * 1024 * 1024;
    // All entries read from one archive together, unpacked.
    qint64 maxUnpackedSize = 256 * 1024 * 1024;
    // Unpacked over packed size of one entry, checked once the entry has grown past ratioFloor: real
    // documents stay far below (XML packs about 5 to 20 times), a zip bomb packs about a thousand times.
    int maxPackRatio = 100;
    qint64 ratioFloor = 1024 * 1024;
    int maxArchiveEntries = 65536;
    // Elements inside elements (XML), groups inside groups (RTF).
    int maxNestingDepth = 256;
    // Pages of a PDF: the longest books have a few thousand, while a small file can name a page a
    // million times over and keep the text extraction busy for hours.
    int maxPdfPages = 20000;
    // The time the pages of a PDF may take to give their text: a long real book takes well under a
    // minute, while a small file can have each of its pages draw the same huge stream of text.
    qint64 maxPdfMilliseconds = 5 * 60 * 1000;
};
