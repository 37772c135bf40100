#pragma once

#include <QString>
#include <functional>
#include <optional>

class CdlgEx;
class KeyboardLayout;
class MessageBox;
class StatusBar;
class TextView;

// Brings text files into the view: the open command and the reopening of the last file at startup,
// with the code-page detection that tells DOS text from Windows text and converts it.
class TextFileLoading {
public:
    struct BookText {
        QString text;
        QString format;
    };

    struct Wiring {
        std::function<QString(const QString& key)> readSetting;
        std::function<void(const QString& key, const QString& value)> writeSetting;
        std::function<void()> applySavedAppearance;
        std::function<CdlgEx&()> dialog; // the window's one dialog object, made on first use
        // CB1(1) to CB1(4), then Mnuopen, mnuPaste and mnuFind; each call enables one of them.
        std::vector<std::function<void()>> enableCommands;
        // The book in a file as the view's plain text with its format's tag, nothing for a plain text;
        // raises a RuntimeError for a book that cannot be read. Unset: every file is a plain text. Touches
        // nothing of the window's, so that a file may be read off the window's thread.
        std::function<std::optional<BookText>(const QString& path)> readBook;
        // The view's text is about to give way to a file that has been read. May be empty.
        std::function<void()> leavingText;
        // A file is in the view: opened (by the open command or OpenFile, once all its steps have run)
        // or reopened at startup. May be empty.
        std::function<void(const QString& path, bool opened)> fileShown;
    };

    TextFileLoading(TextView& view, StatusBar& status, KeyboardLayout& keyboard, MessageBox& messageBox,
                    Wiring wiring);

    // Full path of the text shown; empty until a file was opened or reopened.
    QString CurrentFile;
    // "WIN", "DOS", "UTF-8" for a file read as UTF-8, or a book's format ("FB2", "EPUB", ...).
    QString CodePageTag;

    // Every step is contained. A chosen file that cannot be read (missing, not a regular file, unreadable,
    // too large), a book that is refused, or a path the dialog cannot hand back, is reported and changes
    // nothing.
    void OpenCommand();
    // The open command's steps after the dialog, for a file chosen elsewhere (the command line, a drop,
    // the recent files); the keyboard stays as it is, since nothing is typed.
    void OpenFile(const QString& path);

    // The reopening at startup, as the startup sequence places its steps.
    void ReopenLastFile();       // contained
    void DetectAndConvert();     // not contained
    void RestoreCaret();         // contained
    void RefreshStatusForFile(); // contained
    void EnableCommands();       // each contained

private:
    // A file's text as it goes into the view, and the status bar's tag for it.
    struct FileText {
        QString text;
        bool utf8 = false;
        QString tag;
        bool book = false;
    };
    // A book through its reader, else a text decoded in its code page. Raises RuntimeError when the file
    // cannot be read; touches nothing of the window's.
    FileText readFile(const QString& path) const;
    void detectCodePage();
    std::optional<BookText> readBook(const QString& path) const;

    TextView& RTB1;
    StatusBar& status_;
    KeyboardLayout& keyboard_;
    MessageBox& messageBox_;
    Wiring wiring_;
    // The format of the book shown, empty for a plain text.
    QString bookFormat_;
};
