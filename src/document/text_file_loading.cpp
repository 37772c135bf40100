#include "document/text_file_loading.h"

#include "core/containment.h"
#include "core/vb_conversions.h"
#include "dialogs/cdlg_ex.h"
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/first_screen_prefetch.h"
#include "document/first_screen_reading.h"
#include "document/load_gate.h"
#include "document/status_bar.h"
#include "document/text_file.h"
#include "document/text_view.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextDocument>

#include <optional>

namespace {

// A load that ends within this goes without a progress figure.
constexpr int momentMs = 300;
// Share of the progress that reading and decoding take; putting the text into the view takes the rest.
constexpr int readingPermille = 100;
constexpr int progressIntervalMs = 100;
// A stored file this large takes long enough to read (tens of milliseconds of reading and decoding) to
// hold up the greeting's first sound when read at the same time; one whose first screen is read ahead,
// from a quarter of that, the window's own first show (a 10 MB text: by 5-8 ms).
constexpr qint64 heldReopenBytes = 16 << 20;
constexpr qint64 heldReadAheadBytes = 4 << 20;

const QString LoadingLabel = QStringLiteral(" Загрузка…");

} // namespace

TextFileLoading::TextFileLoading(TextView& view, StatusBar& status, KeyboardLayout& keyboard,
                                 MessageBox& messageBox, Wiring wiring)
    : RTB1(view)
    , status_(status)
    , keyboard_(keyboard)
    , messageBox_(messageBox)
    , wiring_(std::move(wiring)) {
    progressTimer_.setInterval(progressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &TextFileLoading::showProgress);
}

TextFileLoading::~TextFileLoading() = default;

// The code page is told from the sample before the text is decoded, and a DOS text is read as CP866 at
// once, which is what OemToWin makes of its Windows-1251 reading: a long text is decoded once.
BackgroundLoad::FileText
TextFileLoading::readFileText(const QString& path,
                              const std::function<std::optional<BookText>(const QString&)>& readBook) {
    BackgroundLoad::FileText result;
    // A book is plain text already, in no code page.
    if (readBook) {
        if (std::optional<BookText> book = readBook(path)) {
            result.text = std::move(book->text);
            result.tag = book->format;
            return result;
        }
    }
    const auto decode = [&result](const QByteArray& bytes) {
        result.tag = singleByteCodePage(bytes);
        return result.tag == QStringLiteral("DOS") ? cp866Decode(bytes) : cp1251Decode(bytes);
    };
    TextFile file = readTextFile(path, 1, decode);
    result.text = std::move(file.text);
    result.utf8 = file.utf8;
    if (file.utf8)
        result.tag = QStringLiteral("UTF-8");
    return result;
}

void TextFileLoading::startLoad(const QString& path, Purpose purpose) {
    // A load under way gives way to this one; the commands that waited for it wait for this one.
    if (load_)
        dropLoad();
    QTextCharFormat format;
    if (purpose == Purpose::Open)
        format = RTB1.lookFor([&] { contained([&] { wiring_.applySavedAppearance(); }); });
    else
        format = RTB1.currentCharFormat(); // the look that startup put on the emptied view
    purpose_ = purpose;
    editableBefore_ = RTB1.isEditable();
    RTB1.setEditable(false);
    // The first screen shown is the start of the text, or at startup the one at the caret.
    std::optional<BackgroundLoad::CaretPlace> preview;
    if (purpose == Purpose::Reopen) {
        preview.emplace();
        contained([&] { *preview = CLng(wiring_.readSetting(QStringLiteral("Zkl"))); });
    }
    const auto reader = [readBook = wiring_.readBook](const QString& file) {
        return readFileText(file, readBook);
    };
    // Only a large file's whole reading waits for the greeting: a small one is read in a few
    // milliseconds.
    const qint64 size = QFileInfo(path).size();
    const bool held =
        purpose == Purpose::Reopen &&
        (size >= heldReopenBytes || (size >= heldReadAheadBytes && readsFirstScreenAhead(path)));
    // At startup the first screen is read ahead of the whole file, and ahead of the greeting's hold:
    // only a few pieces of the file.
    BackgroundLoad::PieceReader pieceReader;
    if (purpose == Purpose::Reopen) {
        pieceReader = readFirstScreenPiece;
        // Read ahead since the program started, and taken only when it is the piece of the same file.
        // Its document is built on the loading thread, as ever: built here, before the show, it held up
        // the window and its first frame more than it gained.
        if (const std::shared_ptr<FirstScreenPrefetch> prefetch = std::exchange(wiring_.prefetch, nullptr)) {
            pieceReader = [prefetch](const QString& file, const BackgroundLoad::CaretPlace& place) {
                if (std::optional<BackgroundLoad::Piece> piece = prefetch->take(file, place))
                    return piece;
                return readFirstScreenPiece(file, place);
            };
        }
    }
    load_ = std::make_unique<BackgroundLoad>(path, reader, format, RTB1.documentDefaults(), preview,
                                             held ? reopenGate_ : nullptr, pieceReader);
    connect(load_.get(), &BackgroundLoad::firstScreen, this, &TextFileLoading::onFirstScreen);
    connect(load_.get(), &BackgroundLoad::finished, this, &TextFileLoading::onLoadDone);
    loadClock_.start();
    progressTimer_.start();
}

void TextFileLoading::holdReopen(int boundMs) {
    reopenGate_ = std::make_shared<LoadGate>(std::chrono::milliseconds(boundMs));
}

void TextFileLoading::releaseReopen() {
    if (reopenGate_)
        reopenGate_->open();
    reopenGate_.reset();
}

void TextFileLoading::showProgress() {
    if (!load_ || loadClock_.elapsed() < momentMs)
        return;
    // Reading and decoding take a small share; the text going into the view the rest.
    const int permille =
        arrival_ ? readingPermille + (1000 - readingPermille) * arrival_->permille() / 1000 : 0;
    status_.Label1(0)->setText(QStringLiteral(" Загрузка %1%").arg(permille / 10));
}

void TextFileLoading::onFirstScreen() {
    BackgroundLoad::Preview preview = load_->takeFirstScreen();
    if (!preview.document || !showFirstScreen(preview, load_->firstScreenUtf8(), load_->firstScreenTag()))
        return;
    // Drawn at once: at startup the window's thread has much else queued before a low-priority update
    // (some 15 ms here), and this is the text the user waits for.
    contained([&] { RTB1.viewport()->repaint(); });
}

void TextFileLoading::onLoadDone() {
    BackgroundLoad::Result result = load_->takeResult();
    const bool shown = result.preview.document ? showFirstScreen(result.preview, result.utf8, result.tag)
                                               : result.firstScreenHolds && previewShown_ && !result.error;
    if (!shown) {
        // The first screen read ahead is no text of its own.
        if (std::exchange(previewShown_, false))
            contained([&] { RTB1.setText(QString()); });
        finishLoad(false, result.error ? result.error->description() : QString());
        return;
    }
    arrivingTag_ = result.tag;
    arrival_ = std::make_unique<TextArrival>(RTB1, std::move(result.text), result.preview.from,
                                             result.preview.to, load_->format());
    connect(arrival_.get(), &TextArrival::finished, this, &TextFileLoading::onArrived);
}

bool TextFileLoading::showFirstScreen(BackgroundLoad::Preview& preview, bool utf8, const QString& tag) {
    if (purpose_ == Purpose::Open && wiring_.leavingText && !previewShown_)
        wiring_.leavingText();
    bool adopted = false;
    contained([&] {
        RTB1.adoptDocument(std::move(preview.document), utf8, load_->format());
        adopted = true;
    });
    if (!adopted)
        return false;
    previewShown_ = true;
    if (purpose_ == Purpose::Open) {
        // The text shown is the new file's: the status bar names it (a text kept at closing is this one).
        contained([&] {
            status_.RefreshStatus(load_->path(), tag);
            status_.Label1(0)->setText(LoadingLabel);
        });
        return true;
    }
    // As the whole text will: selected first (which scrolls to its end), then the caret placed.
    contained([&] {
        if (preview.selLength == 0 && !preview.endsText) {
            // The selection would take the caret out of sight, and its placing bring it back on the
            // top line: shown there at once, without laying out the way to the piece's end.
            RTB1.showOnTop(preview.selStart);
            RTB1.setSelStart(preview.selStart);
            return;
        }
        RTB1.setSelStart(0);
        RTB1.setSelLength(RTB1.textLength());
        RTB1.setSelStart(preview.selStart);
        RTB1.setSelLength(preview.selLength);
    });
    contained(
        [&] { status_.Label1(1)->setText(QStringLiteral(" Sel ") + QString::number(preview.textSelStart)); });
    return true;
}

void TextFileLoading::onArrived() {
    // Raised by the arrival: it goes once it has returned.
    arrival_.release()->deleteLater();
    previewShown_ = false;
    finishLoad(true, QString());
}

void TextFileLoading::finishLoad(bool shown, const QString& reason) {
    const std::unique_ptr<BackgroundLoad> load = std::move(load_);
    progressTimer_.stop();
    RTB1.setEditable(editableBefore_);
    if (purpose_ == Purpose::Reopen)
        finishReopen(shown);
    else
        finishOpen(load->path(), shown, reason);
    endLoad();
}

void TextFileLoading::cancelLoading() {
    if (!load_)
        return;
    // They were meant for a text that will not come.
    waiting_.clear();
    dropLoad();
    emit loadFinished();
}

void TextFileLoading::dropLoad() {
    arrival_.reset();
    load_.reset();
    // A piece of the text is no text to keep: it would be read, edited and stored as if it were the file.
    if (std::exchange(previewShown_, false))
        contained([&] { RTB1.setText(QString()); });
    progressTimer_.stop();
    caretPending_ = false;
    RTB1.setEditable(editableBefore_);
    // The status bar said that a file was loading; it tells what is shown again.
    contained([&] { status_.RefreshStatus(status_.Label1(2)->text(), status_.Label1(3)->text()); });
}

void TextFileLoading::endLoad() {
    emit loadFinished();
    // A command run here may start another load; those queued after it wait for that one.
    while (!waiting_.empty() && !load_) {
        const auto command = std::move(waiting_.front().second);
        waiting_.erase(waiting_.begin());
        command();
    }
}

void TextFileLoading::whenLoaded(int id, std::function<void()> command) {
    if (!load_) {
        command();
        return;
    }
    for (const auto& waiting : waiting_)
        if (waiting.first == id)
            return;
    waiting_.emplace_back(id, std::move(command));
}

void TextFileLoading::dropWaiting(int id) {
    std::erase_if(waiting_, [id](const auto& waiting) { return waiting.first == id; });
}

void TextFileLoading::openCommand() {
    contained([&] { keyboard_.ActivateKeyboardLayout(KeyboardLayout::Russian, 0); });
    CdlgEx* dialog = nullptr;
    contained([&] { dialog = &wiring_.dialog(); });
    if (!dialog)
        return;
    contained([&] { dialog->setInitDir(wiring_.readSetting(QStringLiteral("Pd"))); });
    try {
        dialog->ShowOpen();
    } catch (const RuntimeError& error) {
        // Not a cancel (a path the dialog could not hand back): the user is told why nothing opened.
        messageBox_.show(QStringLiteral("Не удалось открыть файл\n%1").arg(error.description()),
                         QStringLiteral("Vocalibrum"), MessageBox::Warning);
        return;
    }
    if (dialog->LastResult() == 0)
        return;
    openFile(dialog->FileName());
}

void TextFileLoading::openFile(const QString& path) {
    startLoad(path, Purpose::Open);
}

void TextFileLoading::finishOpen(const QString& chosen, bool shown, const QString& reason) {
    if (!shown) {
        // Running on with the old text would name a file that is not shown, and lose a pasted text.
        contained([&] { status_.RefreshStatus(status_.Label1(2)->text(), status_.Label1(3)->text()); });
        messageBox_.show(QStringLiteral("Не удалось открыть файл\n%1\n%2").arg(chosen, reason),
                         QStringLiteral("Vocalibrum"), MessageBox::Warning);
        return;
    }
    CurrentFile = chosen;
    // The stored look went on the whole text as it went in, rather than on a selection of all of it
    // afterwards: the same outcome without a second pass over a long text.
    contained([&] { RTB1.setSelStart(0); });
    CodePageTag = arrivingTag_;
    contained([&] { status_.RefreshStatus(CurrentFile, CodePageTag); });
    for (const auto& enable : wiring_.enableCommands)
        contained(enable);
    // The dialog does not move the current folder here, so the chosen file's folder is stored itself.
    contained([&] { wiring_.writeSetting(QStringLiteral("Pd"), QFileInfo(CurrentFile).absolutePath()); });
    contained([&] { wiring_.writeSetting(QStringLiteral("Full"), CurrentFile); });
    if (wiring_.fileShown)
        wiring_.fileShown(CurrentFile, true);
}

void TextFileLoading::reopenLastFile() {
    CurrentFile = wiring_.readSetting(QStringLiteral("Full"));
    RTB1.setText(QString());
    // The whole (empty) text is selected, so that the look that follows reaches the text to come.
    RTB1.setSelStart(0);
    RTB1.setSelLength(RTB1.textLength());
    // With nothing stored the step ends here: its "Файл не найден" would only be passed over by the
    // step's containment, and a first error thrown costs the start a few hundred microseconds.
}

void TextFileLoading::detectAndConvert() {
    // The code page is told as the file is read; until then the empty view is a Windows text.
    CodePageTag = QStringLiteral("WIN");
    if (!CurrentFile.isEmpty())
        startLoad(CurrentFile, Purpose::Reopen);
}

void TextFileLoading::finishReopen(bool shown) {
    // The caret of step 20, when it is a number. It replaces whatever the text came in with, so a text
    // that will have it is not selected whole first (which on a long text takes a while).
    std::optional<int> caret;
    if (std::exchange(caretPending_, false))
        contained([&] { caret = CLng(wiring_.readSetting(QStringLiteral("Zkl"))); });
    // A negative one is refused by the view, as when it is set.
    if (caret && *caret < 0)
        caret.reset();
    if (shown) {
        // The text came in with the look that startup applied to the selection, and is selected whole.
        CodePageTag = arrivingTag_;
        // A DOS text was replaced by its conversion, which leaves the caret at the start.
        if (!caret && CodePageTag != QStringLiteral("DOS")) {
            contained([&] {
                RTB1.setSelStart(0);
                RTB1.setSelLength(RTB1.textLength());
            });
        }
    }
    if (caret)
        contained([&] { RTB1.setSelStart(*caret); });
    contained([&] { status_.RefreshStatus(CurrentFile, CodePageTag); });
    if (shown && wiring_.fileShown)
        wiring_.fileShown(CurrentFile, false);
}

void TextFileLoading::restoreCaret() {
    if (loading() && purpose_ == Purpose::Reopen) {
        caretPending_ = true;
        return;
    }
    const QString caret = wiring_.readSetting(QStringLiteral("Zkl"));
    // Nothing stored is no number: the conversion's type mismatch would end the step here.
    if (!caret.isEmpty())
        RTB1.setSelStart(CLng(caret));
}

void TextFileLoading::refreshStatusForFile() {
    status_.RefreshStatus(CurrentFile, CodePageTag);
    if (loading())
        status_.Label1(0)->setText(LoadingLabel);
}

void TextFileLoading::enableCommands() {
    for (const auto& enable : wiring_.enableCommands)
        contained(enable);
}
