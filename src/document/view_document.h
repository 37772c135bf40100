#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextOption>

#include <memory>

class QTextDocument;

// What the view gives a document of its own: set while the document is built, so that taking it costs
// the view no pass over its blocks (each of these set afterwards would relay out all of them).
struct DocumentDefaults {
    // As QFont::toString: a font of the window's thread, handed to another, would share its cache.
    QString font;
    qreal margin = 4;
    QTextOption option;
};

// A document for the text view (see TextView::adoptDocument), built away from the view, on any thread:
// every line break of the text (CR LF, lone LF or CR) is a block break, as when the text is put into the
// view, and every character has the given format, as if it had been set on a selection of the whole text
// afterwards. The document belongs to the calling thread.
std::unique_ptr<QTextDocument> buildViewDocument(const QString& text, const QTextCharFormat& format,
                                                 const DocumentDefaults& defaults);
