#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVariant>

#include <functional>
#include <memory>

#include "document/view_document.h"
#include <utility>

class TextViewLayout;

// RTB1: the document view. Offsets are 0-based into Text(), in which every line break reads as CR LF
// and counts as two characters. Any CR LF, lone LF or lone CR put into the view becomes one line break.
//
// The hot paths (reading chain, status bar, find) use textLength, indexOf, textBetween and Find, which
// walk the document's blocks and never build the whole text; Text() is for the commands that need it all.
class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    QString Text() const;
    // Replaces everything; caret at 0, nothing selected. The new text takes the character format at the
    // caret. SelChange fires even when the caret was at 0 already.
    void setText(const QString& text);

    int SelStart() const;
    // Empties the selection; a value past the end puts the caret at the end, one between the CR and LF of
    // a break puts it before the CR. A negative value raises RuntimeError 380.
    void setSelStart(int offset);
    int SelLength() const;
    // Selects that many characters from SelStart (clipped to the end of the text; a selection cannot end
    // between CR and LF, it then ends before the CR). A negative value raises RuntimeError 380.
    void setSelLength(int length);
    QString SelText() const;

    // Puts a file's text (see readTextFile) into the view. The Sel… attributes that setLook sets reach
    // the whole new text, as if set on a selection of all of it afterwards, but without a pass of their
    // own over it (a new text takes the attributes at the caret); afterwards the caret is at 0.
    void setLoadedText(const QString& text, bool utf8, const std::function<void()>& setLook = {});

    // Takes a document from buildViewDocument (made on any thread, now on the view's) in place of the
    // one shown, in one step. The view clears and counts every block of a document it takes (some
    // 200 ms for 100 MB), so a long text comes as a piece and the rest goes in with TextArrival. Caret
    // at 0, nothing selected; the text typed next takes the format the document was built with.
    // SelChange fires.
    void adoptDocument(std::unique_ptr<QTextDocument> document, bool utf8, const QTextCharFormat& format);
    // Puts text in at cursor (which moves past it) with format; what the view shows stays on screen,
    // also when the text goes in above it.
    void insertKeepingScreen(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);
    // The character format that the Sel… setters called by setLook would give a text put in now, without
    // changing anything but what they change besides (BackColor).
    QTextCharFormat lookFor(const std::function<void()>& setLook);
    // What a document built for adoptDocument is to be given.
    DocumentDefaults documentDefaults() const;

    // Scrolls so that the line holding offset is the first one shown.
    void showOnTop(int offset);

    // Case-insensitive search for what from offset start to the end; a hit becomes the selection.
    // Returns the hit's offset or -1. The search runs over the text as Text() reads it, so "\r\n" in
    // what matches a line break. An empty what finds nothing; a negative start counts as 0.
    int Find(const QString& what, int start);

    // Character attributes of the selection (without one: of the text typed next); the getters report
    // the character at the selection start. The setters of the four Booleans take a bool, a number
    // (non-zero is true) or the texts "True"/"False" in any letter case (or a number as text); anything
    // else raises RuntimeError 13. Font sizes are whole points from 1 to 1638, others raise 380.
    bool SelBold() const;
    void setSelBold(const QVariant& value);
    bool SelItalic() const;
    void setSelItalic(const QVariant& value);
    bool SelStrikeThru() const;
    void setSelStrikeThru(const QVariant& value);
    bool SelUnderline() const;
    void setSelUnderline(const QVariant& value);
    QString SelFontName() const;
    void setSelFontName(const QString& name);
    int SelFontSize() const;
    void setSelFontSize(int points);
    // Colours are 0x00BBGGRR; 0x80000000 plus an index names a system colour (the application's palette).
    // Other values above 0x00FFFFFF raise RuntimeError 380. BackColor is the view's QPalette::Base.
    quint32 SelColor() const;
    void setSelColor(quint32 colour);
    quint32 BackColor() const;
    void setBackColor(quint32 colour);

    // Gives the view the keyboard focus, and activates its window when one of the program's windows is
    // active; never takes the activation from another program.
    void SetFocus();

    // Whether the user can change the text (typing, pasting, dropping, undo). Not editable, the view
    // still scrolls and shows the caret, which the caret keys and the mouse move and select with; the
    // members above still set the selection. While reading the text is not editable.
    void setEditable(bool editable);
    bool isEditable() const { return !isReadOnly(); }

    // A second mark, on the word being spoken, from offset from to offset to: drawn over the selection,
    // which it leaves as it is. The view scrolls to keep it in sight. from < 0 removes it.
    void setWordMark(int from, int to);
    // The marked offsets; (-1, -1) when there is no mark.
    std::pair<int, int> wordMark() const;
    // Where the mark is drawn in the viewport, one rectangle a line; empty without a mark.
    QList<QRect> wordMarkRects() const;

    // Block-walking operations for the hot paths.
    int textLength() const;
    // Offset of the first c at offset from or later, -1 when there is none. '\r' and '\n' find the two
    // halves of line breaks.
    int indexOf(QChar c, int from) const;
    // The same, looking no further than before offset to.
    int indexOf(QChar c, int from, int to) const;
    // Offset of the last c at offset from or before, -1 when there is none.
    int lastIndexOf(QChar c, int from) const;
    // Text between two offsets, line breaks as CR LF. Offsets are clipped to the text; the result has
    // to - from characters (an offset between CR and LF cuts the break in two).
    QString textBetween(int from, int to) const;

    // Whether the text last loaded (setLoadedText, adoptDocument) was decoded as UTF-8 (false for
    // Windows-1251). A UTF-8 text must not go through the DOS detection: its no-break spaces would pass
    // for CP866 letters.
    bool loadedAsUtf8() const { return loadedAsUtf8_; }

    // While one lives, the Sel… attribute setters gather their changes, and the outermost one applies
    // them to the selection when it ends: one pass over a long text instead of one per attribute. Reads
    // meanwhile see the attributes as they were; the selection must not change meanwhile.
    class FormatBatch {
    public:
        explicit FormatBatch(TextView& view);
        ~FormatBatch();
        FormatBatch(const FormatBatch&) = delete;
        FormatBatch& operator=(const FormatBatch&) = delete;

    private:
        TextView& view_;
    };

signals:
    // Once after each real change of caret or selection, by the user or by the members above.
    void SelChange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A place in the document for an offset; an offset on the LF of a break is the end of its block.
    struct Place {
        int position;
        bool onLineFeed;
    };
    int offsetOf(int position) const;
    Place placeOf(int offset) const;
    QString documentText(int fromPosition, int toPosition) const;
    void selectOffsets(int from, int to);
    template <class Change> void changeSelection(Change&& change, bool force = false);
    QTextCharFormat formatAtSelection() const;
    QFont fontAtSelection() const;
    void mergeFormat(const QTextCharFormat& format);
    void noteSelection(bool force = false);

    void scrollToWordMark();

    TextViewLayout* layout_ = nullptr;
    // Document positions of the word mark; its cursors follow edits of the text.
    QTextCursor wordMark_;
    int batchDepth_ = 0;
    int lastSelStart_ = 0;
    int lastSelLength_ = 0;
    bool loadedAsUtf8_ = false;
    int formatBatchDepth_ = 0;
    QTextCharFormat pendingFormat_;
};
