#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QString>

// The text of a PDF through Poppler, as PdfReader describes it; throws a bookRefusal for a PDF it
// refuses. Built into the PDF module only (and the fuzz target), so that Poppler is loaded when a PDF
// is first opened rather than at every start.
QString pdfTextLayer(const QByteArray& bytes, const BookLimits& limits);
