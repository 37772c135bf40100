#pragma once

#include "document/background_load.h"
#include "document/text_arrival.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CdlgEx;
class FirstScreenPrefetch;
class KeyboardLayout;
class MessageBox;
class StatusBar;
class TextView;

// Brings text files into the view: the open command and the reopening of the last file at startup,
// with the code-page detection that tells DOS text from Windows text and converts it.
//
// A file is read and decoded on a thread of its own, whatever its size; then the view is given the first
// screen of it (at the stored caret at startup, at the start for the open command), and the rest goes in
// around it in slices on the window's thread (TextArrival): the window goes on meanwhile. Until the file
// is read the view shows what it showed (the open command) or nothing (startup); until the whole text is
// in it takes no edits, the status bar says that the file is loading, with how far it has come once
// that takes longer than a moment, the commands that need the whole text wait for it (whenLoaded), and
// those that replace it give the loading up (cancelLoading).
class TextFileLoading : public QObject {
    Q_OBJECT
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
        // The view's text is about to give way to a file that has been read; until fileShown the view
        // holds only a part of the new one. May be empty.
        std::function<void()> leavingText;
        // A file is in the view, the whole of it: opened (by the open command or openFile, once all its
        // steps have run) or reopened at startup (once its caret is restored). May be empty.
        std::function<void(const QString& path, bool opened)> fileShown;
        // The stored file's first screen read ahead since the program started; the reopening takes its
        // piece when it is the one it would read itself. May be null.
        std::shared_ptr<FirstScreenPrefetch> prefetch;
    };

    TextFileLoading(TextView& view, StatusBar& status, KeyboardLayout& keyboard, MessageBox& messageBox,
                    Wiring wiring);
    ~TextFileLoading() override;

    // Full path of the text shown; empty until a file was opened or reopened.
    QString CurrentFile;
    // "WIN", "DOS", "UTF-8" for a file read as UTF-8, or a book's format ("FB2", "EPUB", ...).
    QString CodePageTag;

    // Every step is contained. A chosen file that cannot be read (missing, not a regular file, unreadable,
    // too large), a book that is refused, or a path the dialog cannot hand back, is reported and changes
    // nothing.
    void openCommand();
    // The open command's steps after the dialog, for a file chosen elsewhere (the command line, a drop,
    // the recent files); the keyboard stays as it is, since nothing is typed.
    void openFile(const QString& path);

    // The reopening at startup, as the startup sequence places its steps. The file is read in the
    // background from detectAndConvert on; the caret and the status bar follow when it is in.
    void reopenLastFile();       // contained
    void detectAndConvert();     // not contained
    void restoreCaret();         // contained
    void refreshStatusForFile(); // contained
    void enableCommands();       // each contained
    // A large reopened file is read whole once releaseReopen is called (the startup's greeting heard),
    // or boundMs after this call; its first screen is read ahead at once, a few pieces of the file (see
    // readFirstScreenPiece), and shown while the whole is read.
    void holdReopen(int boundMs);
    void releaseReopen();

    // Whether a file is being read in (until the whole text is in the view).
    bool loading() const { return load_ != nullptr; }
    // Runs command now, or once the file being read in is in (or has failed); a command that waits
    // already is not queued twice. Commands run in the order they were given.
    void whenLoaded(int id, std::function<void()> command);
    // The command given under id no longer waits (a stop given before the text is in: no reading starts).
    void dropWaiting(int id);
    // Gives up the file being read in: the view keeps what it shows, and the commands that waited for
    // it are dropped.
    void cancelLoading();

    // How a file's bytes become the view's text: UTF-8 when they are (see decodeUtf8Text), else
    // Windows-1251 or, when the first 200 characters say so, CP866, decoded once. Safe on any thread.
    // A book goes through readBook (see Wiring), and its tag is its format.
    static BackgroundLoad::FileText
    readFileText(const QString& path,
                 const std::function<std::optional<BookText>(const QString&)>& readBook = {});

signals:
    // The file being read in is in, or could not be read, or was given up.
    void loadFinished();

private:
    enum class Purpose { Reopen, Open };
    void startLoad(const QString& path, Purpose purpose);
    void onLoadDone();
    void onFirstScreen();
    bool showFirstScreen(BackgroundLoad::Preview& preview, bool utf8, const QString& tag);
    void onArrived();
    void finishLoad(bool shown, const QString& reason);
    void finishReopen(bool shown);
    void finishOpen(const QString& path, bool shown, const QString& reason);
    void endLoad();
    void dropLoad();
    void showProgress();

    TextView& RTB1;
    StatusBar& status_;
    KeyboardLayout& keyboard_;
    MessageBox& messageBox_;
    Wiring wiring_;

    std::unique_ptr<BackgroundLoad> load_;
    std::shared_ptr<LoadGate> reopenGate_;
    std::unique_ptr<TextArrival> arrival_;
    // Of the file whose text is arriving.
    QString arrivingTag_;
    Purpose purpose_ = Purpose::Reopen;
    bool editableBefore_ = true;
    bool caretPending_ = false;
    bool previewShown_ = false; // the view shows a part of the text being read in
    QTimer progressTimer_;
    QElapsedTimer loadClock_;
    std::vector<std::pair<int, std::function<void()>>> waiting_;
};
