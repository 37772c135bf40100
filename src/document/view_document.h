#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextOption>

#include <atomic>
#include <memory>

class QTextDocument;

// How far a document being built has come, and whether its builder is to give up; shared between the
// thread that builds and the one that waits for it.
struct BuildProgress {
    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0};
};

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
// afterwards. Every block gets its layout object here, where it costs the view nothing: the view then
// only lays out what it shows. Null when progress was cancelled. The document belongs to the calling
// thread.
std::unique_ptr<QTextDocument> BuildViewDocument(const QString& text, const QTextCharFormat& format,
                                                 const DocumentDefaults& defaults,
                                                 BuildProgress* progress = nullptr);
