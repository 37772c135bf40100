#pragma once

#include "core/runtime_error.h"
#include "document/view_document.h"

#include <QObject>
#include <QString>
#include <QTextCharFormat>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class LoadGate;
class QThread;
class QTextDocument;

// Reads and decodes a file on a thread of its own, so that the window goes on meanwhile however long the
// file, and builds the view's document of a piece of it: the screen to show first. finished() is raised on
// the owner's thread once the text and its piece (or the failure) are ready; the piece's document then
// belongs to that thread, and the rest of the text goes in around it (see TextArrival). Handing the view
// a document of the whole text would stall the window: the view lays out every block of a document it
// is given anew. Destroying the load gives it up and waits for its thread.
//
// With a piece reader the first screen comes sooner: the piece around the caret is read ahead of the
// whole file (and ahead of the gate), and firstScreen() is raised once its document is built. The whole
// text then decides: when its first screen is the same (the same characters, caret and code page), the
// result holds no document of its own (firstScreenHolds); else it brings the right one to put in its
// place.
class BackgroundLoad : public QObject {
    Q_OBJECT
public:
    struct FileText {
        QString text;
        bool utf8 = false;
        QString tag; // the code-page tag the text was decoded by
    };
    // Reads and decodes; runs on the load's thread, so it must touch nothing of the window's. Raises
    // RuntimeError when the file cannot be read.
    using Reader = std::function<FileText(const QString& path)>;

    // The screen to show while the rest of the text goes in: a piece of the text around the caret,
    // whole lines, with the caret (or the selection) in it as it will be in the whole text.
    struct Preview {
        std::unique_ptr<QTextDocument> document;
        int selStart = 0; // offsets into the piece
        int selLength = 0;
        int textSelStart = 0; // where the caret will be in the whole text
        qsizetype from = 0;   // the piece is text[from, to)
        qsizetype to = 0;
        bool endsText = true; // the piece may reach the text's end
    };

    struct Result {
        Preview preview; // its document is null on failure
        QString text;    // the whole text
        bool utf8 = false;
        QString tag;
        std::optional<RuntimeError> error;
        // The first screen shown holds for the whole text: preview has its places but no document.
        bool firstScreenHolds = false;
    };
    // Where the caret goes in the text: at an offset (clipped to the text), or, for none, the whole text
    // selected (a DOS text: the caret at the start).
    using CaretPlace = std::optional<int>;

    // A part of the text read ahead of the whole, around the caret place: enough for the first screen.
    struct Piece {
        QString text;               // as it stands in the whole text
        qsizetype caret = 0;        // the caret's index in the piece
        qint64 caretOffset = 0;     // and its place in the whole text (0 with the whole text selected)
        bool wholeSelected = false; // the caret at the end, the text selected
        bool startsText = false;    // the piece is the text's start
        bool endsText = false;      // or its end
        bool utf8 = false;
        QString tag;
    };
    // Reads the piece for a caret place; nothing when it cannot be told ahead. Runs on the load's thread.
    using PieceReader = std::function<std::optional<Piece>(const QString& path, const CaretPlace& place)>;

    // The piece holds about this much text before the caret and after it: more than any screen shows.
    static constexpr int PreviewBefore = 16 * 1024;
    static constexpr int PreviewAfter = 32 * 1024;

    // Where the first screen stands in a text (or a piece of it) and where its caret goes.
    struct Geometry {
        qsizetype from = 0; // the piece is text[from, to)
        qsizetype to = 0;
        int selStart = 0; // in the piece
        int selLength = 0;
        int textSelStart = 0; // in the whole text
    };

    // Starts at once; with a gate, the reading waits for it. The piece is taken around the caret place
    // (none: the start of the text).
    BackgroundLoad(const QString& path, Reader reader, const QTextCharFormat& format,
                   const DocumentDefaults& defaults, std::optional<CaretPlace> preview = std::nullopt,
                   std::shared_ptr<LoadGate> gate = nullptr, PieceReader pieceReader = {},
                   QObject* parent = nullptr);
    ~BackgroundLoad() override;

    QString path() const { return path_; }
    QTextCharFormat format() const { return format_; }
    // Once finished() has been raised; the result is handed over once.
    Result takeResult();
    // Once firstScreen() has been raised; handed over once. Its from and to are in the piece.
    Preview takeFirstScreen() { return std::move(firstScreen_); }
    bool firstScreenUtf8() const { return firstUtf8_; }
    QString firstScreenTag() const { return firstTag_; }

signals:
    void firstScreen();
    void finished();

private:
    void run();
    void readFirstScreen();
    void makePreview(const QString& text, const QString& tag);
    bool firstScreenHolds(const Geometry& geometry, const QString& text, bool utf8, const QString& tag) const;

    QString path_;
    Reader reader_;
    QTextCharFormat format_;
    DocumentDefaults defaults_;
    std::atomic<bool> cancelled_{false};
    std::optional<CaretPlace> previewPlace_;
    std::shared_ptr<LoadGate> gate_;
    PieceReader pieceReader_;
    Result result_;
    Preview firstScreen_;
    // What the first screen shows, to be compared with the whole text's.
    bool firstScreenShown_ = false;
    Geometry firstGeometry_;
    QString firstText_;
    bool firstUtf8_ = false;
    QString firstTag_;
    QThread* thread_ = nullptr;
};
