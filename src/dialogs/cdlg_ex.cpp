#include "dialogs/cdlg_ex.h"

#include "core/runtime_error.h"
#include "dialogs/qt_dialog_backend.h"

#include <QCoreApplication>

#include <limits>

namespace {

constexpr quint32 FontDialogFlags = FontRecord::ScreenFonts | FontRecord::InitToLogFont | FontRecord::Effects;

// Length of text in Windows-1251 bytes. Every character takes one byte there: a character that the code
// page lacks is written as "?", which is one byte too. So this is the number of code points.
int windows1251Length(const QString& text) {
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++length;
    }
    return length;
}

qint32 toInt32(qint64 value, const QString& what) {
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw RuntimeError(RuntimeError::Overflow, QStringLiteral("Переполнение: %1").arg(what));
    return static_cast<qint32>(value);
}

// numerator / denominator (denominator > 0) rounded to the nearest whole number, halves to the even one.
// Exact integer arithmetic, so that a half is a half and not a binary fraction near it.
qint64 roundHalfEven(qint64 numerator, qint64 denominator) {
    qint64 quotient = numerator / denominator;
    qint64 remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

} // namespace

CdlgEx::CdlgEx()
    : ownBackend_(std::make_unique<QtDialogBackend>())
    , backend_(*ownBackend_) {}

CdlgEx::CdlgEx(DialogBackend& backend)
    : backend_(backend) {}

CdlgEx::~CdlgEx() = default;

void CdlgEx::setAction(int action) {
    switch (action) {
    case 1:
        ShowOpen();
        break;
    case 2:
        ShowSave();
        break;
    case 3:
        ShowColor();
        break;
    case 4:
        ShowFont();
        break;
    case 5:
        ShowPrinter();
        break;
    case 6:
        ShowHelp();
        break;
    case 7:
        ShowAbout();
        break;
    case 8:
        ShowFolder();
        break;
    case 9:
        ShowFormat(0, 0, 0);
        break;
    case 10:
        ShowIcon();
        break;
    case 12:
        ShowRestart();
        break;
    case 13:
        ShowRun();
        break;
    case 14:
        ShowShutDown();
        break;
    default:
        break;
    }
}

void CdlgEx::setResult(int result) {
    lastResult_ = result;
}

void CdlgEx::failIfCancelled() const {
    if (cancelError_)
        throw RuntimeError(CancelSelected, QStringLiteral("Выбрана отмена"));
}

OpenFileRecord CdlgEx::PrepareFileDialog() const {
    OpenFileRecord record;
    record.owner = owner_;
    record.flags = static_cast<quint32>(flags_) & ~quint32(OpenFileRecord::HookAndTemplateBits);
    record.defaultExt = defaultExt_;
    record.initialDir = initDir_.isEmpty() ? QCoreApplication::applicationDirPath() : initDir_;
    // The buffer holds the name and its NUL.
    if (!fillBuffer(record.file, FileBufferSize, fileName_))
        throw RuntimeError(
            RuntimeError::InvalidCall,
            QStringLiteral("Недопустимый вызов процедуры или аргумент: имя файла длиннее %1 знаков")
                .arg(FileBufferSize - 1));
    record.maxFile = FileBufferSize;
    record.fileTitle = QString(FileBufferSize, QChar(u'\0'));
    record.maxFileTitle = FileBufferSize;
    // "Text|*.txt|All|*.*" becomes the NUL-separated list closed by an empty string.
    record.filter = filter_;
    record.filter.replace(QChar(u'|'), QChar(u'\0'));
    record.filter.append(QString(2, QChar(u'\0')));
    record.filterIndex = filterIndex_;
    record.title = dialogTitle_;
    return record;
}

void CdlgEx::showFileDialog(FileDialog which) {
    OpenFileRecord record = PrepareFileDialog();
    const int result =
        which == FileDialog::Open ? backend_.getOpenFileName(record) : backend_.getSaveFileName(record);
    setResult(result);
    if (result == 0 && !record.tooLongPath.isEmpty())
        throw RuntimeError(RuntimeError::InvalidCall,
                           QStringLiteral("Путь к выбранному файлу длиннее %1 знаков: %2")
                               .arg(FileBufferSize - 1)
                               .arg(record.tooLongPath));
    if (result == 0) {
        failIfCancelled();
        return;
    }
    // FilterIndex and flags are not read back.
    if (const auto title = textUpToNul(record.fileTitle))
        fileTitle_ = *title;
    if (const auto file = textUpToNul(record.file))
        fileName_ = *file;
}

void CdlgEx::ShowOpen() {
    showFileDialog(FileDialog::Open);
}

void CdlgEx::ShowSave() {
    showFileDialog(FileDialog::Save);
}

void CdlgEx::ShowColor() {
    ColorRecord record;
    record.owner = owner_;
    record.rgbResult = rgbResult_;
    // A fresh block every time, all white: custom colours that the user defines do not outlive the call.
    record.customColors.fill(0xFFFFFFFF);
    record.flags = static_cast<quint32>(flags_) & 0xF;
    const int result = backend_.chooseColor(record);
    setResult(result);
    if (result == 0) {
        failIfCancelled();
        return;
    }
    rgbResult_ = record.rgbResult;
}

void CdlgEx::ShowFont() {
    if (windows1251Length(fontName_) > LogFont::FaceSize - 1)
        throw RuntimeError(SubscriptOutOfRange,
                           QStringLiteral("Индекс вне допустимого диапазона: имя шрифта длиннее %1 байт")
                               .arg(LogFont::FaceSize - 1));
    FontRecord record;
    record.owner = owner_;
    record.logFont.faceName = fontName_;
    // A positive height: the cell height, from the resolution of the owner's screen.
    const int dpi = backend_.dotsPerInchY(owner_);
    record.logFont.height =
        toInt32(roundHalfEven(qint64(fontSize_) * dpi, 72), QStringLiteral("высота шрифта"));
    record.logFont.italic = italic_ ? 1 : 0;
    record.logFont.underline = underline_ ? 1 : 0;
    record.logFont.strikeOut = strikeThru_ ? 1 : 0;
    record.logFont.weight = bold_ ? LogFont::BoldWeight : 0;
    record.pointSize = toInt32(qint64(fontSize_) * 10, QStringLiteral("размер шрифта"));
    // Whatever flags holds: screen fonts, start from the record, offer the effects and colours.
    record.flags = FontDialogFlags;
    record.colors = rgbResult_;
    record.fontType = FontRecord::ScreenType;

    const int result = backend_.chooseFont(record);
    setResult(result);
    if (result == 0) {
        failIfCancelled();
        return;
    }
    italic_ = record.logFont.italic != 0;
    underline_ = record.logFont.underline != 0;
    strikeThru_ = record.logFont.strikeOut != 0;
    fontSize_ = record.pointSize / 10; // 10.5 points give 10
    rgbResult_ = record.colors;
    // The dialog's own report of a bold choice decides, not the weight it returns.
    bold_ = (record.fontType & FontRecord::BoldType) != 0;
    // The face that a font made from the choice really gets. An empty answer counts as no font, so that
    // LastResult keeps the dialog's non-zero result and a confirm never reads as a cancel. A face longer
    // than the face-name field (possible with the fonts of this system) is not taken either: the next
    // font dialog could never start from it.
    const auto face = backend_.textFace(owner_, record.logFont);
    if (face && !face->isEmpty() && windows1251Length(*face) <= LogFont::FaceSize - 1) {
        fontName_ = *face;
        setResult(fontName_.size());
    }
}

void CdlgEx::ShowPrinter() {
    // No print support is linked into the program: the print dialog fails as a cancel does.
    setResult(0);
    failIfCancelled();
}

void CdlgEx::ShowHelp() {
    setResult(backend_.showHelp(owner_, helpFile_, helpCommand_, helpKey_));
}

void CdlgEx::ShowFolder() {
    const auto folder = backend_.browseForFolder(owner_, initDir_, dialogPrompt_);
    setResult(folder ? 1 : 0);
    if (folder)
        initDir_ = *folder;
}

void CdlgEx::ShowAbout() {
    setResult(backend_.showAbout(owner_, appName_, dialogPrompt_, icon_));
}

// The shell's restart, shut-down, run, format, icon-picker, property-sheet and find-files dialogs exist
// only on Windows. On Linux these operations show nothing and leave LastResult at 0, so a caller that
// reads it sees that nothing was chosen.

void CdlgEx::ShowShutDown() {
    setResult(0);
}

void CdlgEx::ShowRestart() {
    setResult(0);
}

void CdlgEx::ShowRun() {
    setResult(0);
}

int CdlgEx::ShowFormat(int drive, int capacity, int formatType) {
    Q_UNUSED(drive);
    Q_UNUSED(capacity);
    Q_UNUSED(formatType);
    setResult(0);
    return 0;
}

void CdlgEx::ShowIcon() {
    setResult(0);
}

void CdlgEx::ShowObjectProp(const QString& objectName, const QString& tabName) {
    Q_UNUSED(objectName);
    Q_UNUSED(tabName);
    setResult(0);
}

void CdlgEx::ShowFindFiles() {
    setResult(0);
}
