#include "mainwindow/shutdown.h"

#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "document/find_dialog.h"
#include "document/status_bar.h"
#include "document/text_view.h"
#include "mainwindow/form1.h"
#include "mainwindow/settings_store.h"
#include "mainwindow/window_geometry.h"
#include "platform/message_box.h"

#include <QDir>
#include <QLabel>

namespace {

void Step(Form1& form, const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError& error) {
        form.messageBox().Show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
    }
}

// The pasted text lives on in Clipboard.txt, which becomes the file reopened at the next start. UTF-8,
// since a pasted text may hold characters that Windows-1251 lacks; the reopening recognises it.
void KeepPastedText(Form1& form) {
    if (form.Picture2->Label1(2)->text() != QStringLiteral("Clipboard"))
        return;
    const QString path = QDir(form.programFolder()).filePath(QStringLiteral("Clipboard.txt"));
    form.RTB1->SaveFileUtf8(path);
    SaveSetting(form.r1, form.r2, QStringLiteral("Pd"), QDir::toNativeSeparators(form.programFolder()));
    SaveSetting(form.r1, form.r2, QStringLiteral("Full"), QDir::toNativeSeparators(path));
}

void MakeProgramFolderCurrent(Form1& form) {
    if (!QDir::setCurrent(form.programFolder()))
        throw RuntimeError(
            RuntimeError::PathFileAccess,
            QStringLiteral("Не удалось перейти в папку программы %1").arg(form.programFolder()));
}

} // namespace

void RunUnload(Form1& form) {
    Step(form, [&] { WindowGeometry::SaveTop(form, form.r1, form.r2); });    // 1
    Step(form, [&] { WindowGeometry::SaveLeft(form, form.r1, form.r2); });   // 2
    Step(form, [&] { WindowGeometry::SaveWidth(form, form.r1, form.r2); });  // 3
    Step(form, [&] { WindowGeometry::SaveHeight(form, form.r1, form.r2); }); // 4
    Step(form, [&] { KeepPastedText(form); });                               // 5
    Step(form,
         [&] { SaveSetting(form.r1, form.r2, QStringLiteral("Zkl"), Str(form.RTB1->SelStart())); }); // 6
    Step(form, [&] { MakeProgramFolderCurrent(form); });                                             // 7
    Step(form, [&] { form.findDialogs().CloseFindDialog(); });                                       // 8
}
