#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QString>

// What the PDF module and the program say to each other: one entry point that reads a PDF's text or
// gives the sentence it refuses it with (no exception crosses the module's edge).
struct PdfModuleResult {
    QString text;
    QString refusal; // set when refused
    bool refused = false;
};
using PdfModuleRead = void (*)(const QByteArray& bytes, const BookLimits& limits, PdfModuleResult& result);

inline const char PdfModuleFile[] = "libvocalibrum-pdf.so";
// Named with the version of this interface: a module of another version is not taken for one.
inline const char PdfModuleEntry[] = "vocalibrum_pdf_read_1";
