#include "document/view_document.h"

#include "document/text_view_layout.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Text goes in in pieces of about this many characters.
constexpr qsizetype pieceLength = 256 * 1024;

// Where the piece from `from` may end: never inside a CR LF pair (the halves would make two breaks)
// nor inside a surrogate pair.
qsizetype pieceEnd(const QString& text, qsizetype from) {
    qsizetype end = qMin(text.size(), from + pieceLength);
    while (end < text.size() && end > from + 1 &&
           ((text.at(end - 1) == u'\r' && text.at(end) == u'\n') || text.at(end - 1).isHighSurrogate()))
        --end;
    return end;
}

} // namespace

std::unique_ptr<QTextDocument> buildViewDocument(const QString& text, const QTextCharFormat& format,
                                                 const DocumentDefaults& defaults) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QFont font;
    if (font.fromString(defaults.font))
        document->setDefaultFont(font);
    document->setDocumentMargin(defaults.margin);
    document->setDefaultTextOption(defaults.option);
    {
        QTextCursor cursor(document.get());
        // A block's own character format is what an empty line shows and what the text typed there takes.
        cursor.setBlockCharFormat(format);
        cursor.setCharFormat(format);
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype end = pieceEnd(text, from);
            cursor.insertText(text.sliced(from, end - from), format);
            from = end;
        }
    }
    // Installed last: the layout then hears of the whole text once, not of every piece.
    document->setDocumentLayout(new TextViewLayout(document.get()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A block the layout laid out at once (a one-line text, a long run) was shaped with this thread's
        // fonts, which go when the thread ends: it is laid out again where it is shown.
        QTextLayout* layout = block.layout();
        if (layout->lineCount() > 0)
            layout->setText(QString());
    }
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    return document;
}
