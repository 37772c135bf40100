#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCharFormat>
#include <QVariant>

// RTB1: the document view. Offsets are 0-based into Text(), in which every line break reads as CR LF
// and counts as two characters. Any CR LF, lone LF or lone CR put into the view becomes one line break.
//
// The hot paths (reading chain, status bar, find) use TextLength, IndexOf, TextBetween and Find, which
// walk the document's blocks and never build the whole text; Text() is for the commands that need it all.
class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    QString Text() const;
    // Replaces everything; caret at 0, nothing selected.
    void setText(const QString& text);

    int SelStart() const;
    // Empties the selection; a value past the end puts the caret at the end.
    void setSelStart(int offset);
    int SelLength() const;
    // Selects that many characters from SelStart (clipped to the end of the text).
    void setSelLength(int length);
    QString SelText() const;

    // Plain text only (file type 1). LoadFile replaces the content; a file that cannot be read raises a
    // RuntimeError and leaves the view as it was. SaveFile writes the whole content.
    void LoadFile(const QString& path, int fileType = 1);
    void SaveFile(const QString& path, int fileType = 1);

    // Case-insensitive search for what from offset start to the end; a hit becomes the selection.
    // Returns the hit's offset or -1.
    int Find(const QString& what, int start);

    // Character attributes of the selection. The setters of the four Booleans take a bool or the texts
    // "True"/"False"; anything else raises a RuntimeError.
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
    // Colours are 0x00BBGGRR.
    quint32 SelColor() const;
    void setSelColor(quint32 colour);
    quint32 BackColor() const;
    void setBackColor(quint32 colour);

    void SetFocus();

    // Block-walking operations for the hot paths.
    int TextLength() const;
    // Offset of the first c at offset from or later, -1 when there is none. '\r' and '\n' find the two
    // halves of line breaks.
    int IndexOf(QChar c, int from) const;
    // Text between two offsets, line breaks as CR LF. Offsets are clipped to the text; the result has
    // to - from characters (an offset between CR and LF cuts the break in two).
    QString TextBetween(int from, int to) const;

    // Writes the whole content in UTF-8 (SaveFile writes Windows-1251).
    void SaveFileUtf8(const QString& path);
    // Whether the last LoadFile decoded the file as UTF-8 (false for Windows-1251). A UTF-8 text must not
    // go through the DOS detection: its no-break spaces would pass for CP866 letters.
    bool LoadedAsUtf8() const { return loadedAsUtf8_; }
    // Files larger than this are refused by LoadFile.
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

signals:
    // Once after each real change of caret or selection, by the user or by the members above.
    void SelChange();

private:
    // A place in the document for an offset; an offset on the LF of a break is the end of its block.
    struct Place {
        int position;
        bool onLineFeed;
    };
    class SelChangeBatch;

    int offsetOf(int position) const;
    Place placeOf(int offset) const;
    QString documentText(int fromPosition, int toPosition) const;
    void selectOffsets(int from, int to);
    void replaceText(const QString& text);
    QTextCharFormat formatAtSelection() const;
    QFont fontAtSelection() const;
    void mergeFormat(const QTextCharFormat& format);
    void noteSelection(bool force = false);

    int batchDepth_ = 0;
    int lastSelStart_ = 0;
    int lastSelLength_ = 0;
    bool loadedAsUtf8_ = false;
};
