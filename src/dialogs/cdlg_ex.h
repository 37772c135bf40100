#pragma once

#include "dialogs/dialog_backend.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// The common dialog object: the caller sets properties, calls a Show… operation and reads the outcome
// back from the properties. A confirmed dialog writes its outputs; a cancelled or failed one changes
// LastResult alone (to 0).
class CdlgEx {
public:
    // Characters of the file name and file title buffers of the open and save dialogs, the terminating
    // NUL included. A Linux path may have up to PATH_MAX (4096) bytes with its NUL, and no more UTF-16
    // characters than bytes, so every path the system can open fits.
    static constexpr int FileBufferSize = 4096;

    // Error numbers of the object's own failures (the others are RuntimeError's).
    enum ErrorNumber {
        SubscriptOutOfRange = 9, // FontName does not fit the face name
        // A cancel with CancelError set ("Cancel was selected").
        CancelSelected = 32755,
    };

    // Shows the real dialogs through Qt.
    CdlgEx();
    // Shows the dialogs through backend, which must outlive the object.
    explicit CdlgEx(DialogBackend& backend);
    ~CdlgEx();
    CdlgEx(const CdlgEx&) = delete;
    CdlgEx& operator=(const CdlgEx&) = delete;

    // Runs an operation: 1 ShowOpen, 2 ShowSave, 3 ShowColor, 4 ShowFont, 5 ShowPrinter, 6 ShowHelp,
    // 7 ShowAbout, 8 ShowFolder, 9 ShowFormat(0, 0, 0), 10 ShowIcon, 12 ShowRestart, 13 ShowRun,
    // 14 ShowShutDown; any other value does nothing.
    void setAction(int action);

    bool CancelError() const { return cancelError_; }
    void setCancelError(bool value) { cancelError_ = value; }
    // Owner of every dialog; null (the default, or once the widget is gone) means none.
    QWidget* hOwner() const { return owner_; }
    void setHOwner(QWidget* owner) { owner_ = owner; }
    qint32 flags() const { return flags_; }
    void setFlags(qint32 value) { flags_ = value; }
    QString DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString& value) { dialogTitle_ = value; }
    QString DialogPrompt() const { return dialogPrompt_; }
    void setDialogPrompt(const QString& value) { dialogPrompt_ = value; }
    QString AppName() const { return appName_; }
    void setAppName(const QString& value) { appName_ = value; }
    QIcon hIcon() const { return icon_; }
    void setHIcon(const QIcon& value) { icon_ = value; }
    bool Bold() const { return bold_; }
    void setBold(bool value) { bold_ = value; }
    QString FontName() const { return fontName_; }
    void setFontName(const QString& value) { fontName_ = value; }
    // Whole points.
    qint32 FontSize() const { return fontSize_; }
    void setFontSize(qint32 value) { fontSize_ = value; }
    bool Italic() const { return italic_; }
    void setItalic(bool value) { italic_ = value; }
    bool StrikeThru() const { return strikeThru_; }
    void setStrikeThru(bool value) { strikeThru_ = value; }
    bool Underline() const { return underline_; }
    void setUnderline(bool value) { underline_ = value; }
    QString DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& value) { defaultExt_ = value; }
    QString FileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }
    QString FileTitle() const { return fileTitle_; }
    void setFileTitle(const QString& value) { fileTitle_ = value; }
    // Description and pattern pairs, every item separated by "|".
    QString Filter() const { return filter_; }
    void setFilter(const QString& value) { filter_ = value; }
    qint32 FilterIndex() const { return filterIndex_; }
    void setFilterIndex(qint32 value) { filterIndex_ = value; }
    QString InitDir() const { return initDir_; }
    void setInitDir(const QString& value) { initDir_ = value; }
    // 16 or 32; any other value is stored as 32.
    qint32 IconSize() const { return iconSize_; }
    void setIconSize(qint32 value) { iconSize_ = value == 16 ? 16 : 32; }
    qint32 HelpCommand() const { return helpCommand_; }
    void setHelpCommand(qint32 value) { helpCommand_ = value; }
    QString HelpFile() const { return helpFile_; }
    void setHelpFile(const QString& value) { helpFile_ = value; }
    qint32 HelpKey() const { return helpKey_; }
    void setHelpKey(qint32 value) { helpKey_ = value; }
    // 0x00BBGGRR.
    quint32 RGBResult() const { return rgbResult_; }
    void setRGBResult(quint32 value) { rgbResult_ = value; }

    // Result of the last dialog or help call: non-zero when confirmed, 0 when cancelled or failed.
    qint32 LastResult() const { return lastResult_; }

    // Each throws RuntimeError CancelSelected on a cancel when CancelError is set. ShowOpen and ShowSave
    // throw RuntimeError 5 (LastResult 0, the properties unchanged) when the path chosen does not fit the
    // file buffer: that is no cancel, and the caller must be able to say why nothing was opened.
    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();

    void ShowHelp();
    void ShowFolder();
    void ShowAbout();

    // Shell dialogs that exist only on Windows: on Linux each does nothing and sets LastResult to 0.
    void ShowShutDown();
    void ShowRestart();
    void ShowRun();
    int ShowFormat(int drive, int capacity, int formatType);
    void ShowIcon();
    void ShowObjectProp(const QString& objectName, const QString& tabName);
    void ShowFindFiles();

private:
    enum class FileDialog { Open, Save };
    OpenFileRecord PrepareFileDialog() const;
    void showFileDialog(FileDialog which);
    void setResult(int result);
    void failIfCancelled() const;

    std::unique_ptr<DialogBackend> ownBackend_;
    DialogBackend& backend_;

    bool cancelError_ = false;
    QPointer<QWidget> owner_;
    qint32 flags_ = 0;
    QString dialogTitle_;
    QString dialogPrompt_;
    QString appName_;
    QIcon icon_;
    bool bold_ = false;
    QString fontName_;
    qint32 fontSize_ = 0;
    bool italic_ = false;
    bool strikeThru_ = false;
    bool underline_ = false;
    QString defaultExt_;
    QString fileName_;
    QString fileTitle_;
    QString filter_;
    qint32 filterIndex_ = 0;
    QString initDir_;
    qint32 iconSize_ = 32;
    qint32 helpCommand_ = 0;
    QString helpFile_;
    qint32 helpKey_ = 0;
    quint32 rgbResult_ = 0;
    qint32 lastResult_ = 0;
};
