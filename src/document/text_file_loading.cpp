#include "document/text_file_loading.h"

#include "core/containment.h"
#include "core/vb_conversions.h"
#include "dialogs/cdlg_ex.h"
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/status_bar.h"
#include "document/text_view.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

TextFileLoading::TextFileLoading(TextView& view, StatusBar& status, KeyboardLayout& keyboard,
                                 MessageBox& messageBox, Wiring wiring)
    : RTB1(view)
    , status_(status)
    , keyboard_(keyboard)
    , messageBox_(messageBox)
    , wiring_(std::move(wiring)) {}

namespace {

// The start of a text as the view's Text() would read it: every line break (CR LF, a lone CR or LF) as
// CR LF. Only the first characters, enough for the code-page sample.
QString AsTheViewReadsIt(const QString& text) {
    QString sample = text.left(CodePageSampleLength + 1);
    sample.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    sample.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    sample.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    sample.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return sample;
}

} // namespace

std::optional<TextFileLoading::BookText> TextFileLoading::readBook(const QString& path) const {
    return wiring_.readBook ? wiring_.readBook(path) : std::nullopt;
}

void TextFileLoading::detectCodePage() {
    // A book is plain text already, in no code page.
    if (!bookFormat_.isEmpty()) {
        CodePageTag = bookFormat_;
        return;
    }
    // A UTF-8 file is what it says; the DOS test would misread its bytes.
    CodePageTag = RTB1.LoadedAsUtf8() ? QStringLiteral("UTF-8") : DetectCodePage(RTB1);
    if (CodePageTag == QStringLiteral("DOS"))
        RTB1.setText(OemToWin(RTB1.Text()));
}

void TextFileLoading::OpenCommand() {
    Contained([&] { keyboard_.ActivateKeyboardLayout(KeyboardLayout::Russian, 0); });
    CdlgEx* dialog = nullptr;
    Contained([&] { dialog = &wiring_.dialog(); });
    if (!dialog)
        return;
    Contained([&] { dialog->setInitDir(wiring_.readSetting(QStringLiteral("Pd"))); });
    try {
        dialog->ShowOpen();
    } catch (const RuntimeError& error) {
        // Not a cancel (a path the dialog could not hand back): the user is told why nothing opened.
        messageBox_.Show(QStringLiteral("Не удалось открыть файл\n%1").arg(error.description()),
                         QStringLiteral("Vocalibrum"), MessageBox::Warning);
        return;
    }
    if (dialog->LastResult() == 0)
        return;
    OpenFile(dialog->FileName());
}

TextFileLoading::FileText TextFileLoading::readFile(const QString& path) const {
    FileText result;
    if (auto book = readBook(path)) {
        result.text = std::move(book->text);
        result.tag = book->format;
        result.book = true;
        return result;
    }
    // The code page is told from the sample before the text goes into the view, and a DOS text is read
    // as CP866 at once, which is what OemToWin makes of its Windows-1251 reading. Putting a long text
    // into the view a second time, converted, would double the command's time.
    const auto decode = [&result](const QByteArray& bytes) {
        const QByteArray sample = bytes.first(qMin<qsizetype>(bytes.size(), CodePageSampleLength + 1));
        result.tag = DetectCodePage(AsTheViewReadsIt(Cp1251Decode(sample)));
        return result.tag == QStringLiteral("DOS") ? Cp866Decode(bytes) : Cp1251Decode(bytes);
    };
    TextView::FileText file = TextView::ReadTextFile(path, 1, decode);
    result.text = std::move(file.text);
    result.utf8 = file.utf8;
    if (file.utf8)
        result.tag = QStringLiteral("UTF-8");
    return result;
}

void TextFileLoading::OpenFile(const QString& chosen) {
    FileText file;
    try {
        // A long book takes a while to read.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        file = readFile(chosen);
    } catch (const RuntimeError& error) {
        // Running on with the old text would name a file that is not shown, and lose a pasted text.
        messageBox_.Show(QStringLiteral("Не удалось открыть файл\n%1\n%2").arg(chosen, error.description()),
                         QStringLiteral("Vocalibrum"), MessageBox::Warning);
        return;
    }
    if (wiring_.leavingText)
        wiring_.leavingText();
    CurrentFile = chosen;
    bookFormat_ = file.book ? file.tag : QString();
    // The stored look goes on the whole text as it goes in, rather than on a selection of all of it
    // afterwards: the same outcome without a second pass over a long text.
    RTB1.setLoadedText(file.text, file.utf8, [&] { Contained([&] { wiring_.applySavedAppearance(); }); });
    file.text.clear();
    Contained([&] { RTB1.setSelStart(0); });
    CodePageTag = file.tag;
    Contained([&] { status_.RefreshStatus(CurrentFile, CodePageTag); });
    for (const auto& enable : wiring_.enableCommands)
        Contained(enable);
    // The dialog does not move the current folder here, so the chosen file's folder is stored itself.
    Contained([&] { wiring_.writeSetting(QStringLiteral("Pd"), QFileInfo(CurrentFile).absolutePath()); });
    Contained([&] { wiring_.writeSetting(QStringLiteral("Full"), CurrentFile); });
    if (wiring_.fileShown)
        wiring_.fileShown(CurrentFile, true);
}

void TextFileLoading::ReopenLastFile() {
    CurrentFile = wiring_.readSetting(QStringLiteral("Full"));
    bookFormat_.clear();
    RTB1.setText(QString());
    if (auto book = readBook(CurrentFile)) {
        RTB1.setLoadedText(book->text, false);
        bookFormat_ = book->format;
    } else {
        RTB1.LoadFile(CurrentFile, 1);
    }
    RTB1.setSelStart(0);
    RTB1.setSelLength(RTB1.TextLength());
    if (wiring_.fileShown)
        wiring_.fileShown(CurrentFile, false);
}

void TextFileLoading::DetectAndConvert() {
    detectCodePage();
}

void TextFileLoading::RestoreCaret() {
    RTB1.setSelStart(CLng(wiring_.readSetting(QStringLiteral("Zkl"))));
}

void TextFileLoading::RefreshStatusForFile() {
    status_.RefreshStatus(CurrentFile, CodePageTag);
}

void TextFileLoading::EnableCommands() {
    for (const auto& enable : wiring_.enableCommands)
        Contained(enable);
}
