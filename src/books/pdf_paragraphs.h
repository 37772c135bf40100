#pragma once

#include <QRectF>
#include <QString>

#include <vector>

// One line of a PDF page as its words' boxes make it.
struct PdfLine {
    QString text;
    QRectF box;
    double firstWordWidth = 0;
};
using PdfPage = std::vector<PdfLine>;

// The lines of all pages joined into paragraphs, one per line of the result, without the running
// heads, the page numbers and the entries of a table of contents (leader dots and a page number).
QString pdfParagraphs(std::vector<PdfPage> pages);
