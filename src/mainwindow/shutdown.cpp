#include "mainwindow/shutdown.h"

#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "document/find_dialog.h"
#include "document/status_bar.h"
#include "document/text_file.h"
#include "document/text_view.h"
#include "mainwindow/program_folders.h"
#include "mainwindow/reading_place.h"
#include "mainwindow/recent_files.h"
#include "mainwindow/settings_store.h"
#include "mainwindow/window_geometry.h"
#include "platform/message_box.h"

#include <QDir>
#include <QLabel>
#include <QStringList>

namespace {

// Runs each step whatever became of the ones before and gathers the messages of those that failed, each
// message once (every step that writes an unwritable settings file fails alike).
class Steps {
public:
    template <class Step> bool run(Step&& step) {
        try {
            step();
            return true;
        } catch (const RuntimeError& error) {
            if (!messages_.contains(error.message()))
                messages_.append(error.message());
            return false;
        }
    }
    void report(MessageBox& box) const {
        if (!messages_.isEmpty())
            box.show(messages_.join(QStringLiteral("\n\n")), QStringLiteral("Vocalibrum"),
                     MessageBox::Critical);
    }

private:
    QStringList messages_;
};

bool showsPastedText(const UnloadParts& form) {
    return form.Picture2.Label1(2)->text() == QStringLiteral("Clipboard");
}

// The pasted text lives on in Clipboard.txt, which becomes the file reopened at the next start. UTF-8,
// since a pasted text may hold characters that Windows-1251 lacks; the reopening recognises it. Full
// names the file only once the text is in it.
void keepPastedText(const UnloadParts& form) {
    const QString path = QDir(form.programFolder).filePath(QStringLiteral("Clipboard.txt"));
    saveTextFileUtf8(form.RTB1, path);
    SaveSetting(form.r1, form.r2, QStringLiteral("Pd"), QDir::toNativeSeparators(form.programFolder));
    SaveSetting(form.r1, form.r2, QStringLiteral("Full"), QDir::toNativeSeparators(path));
}

// The caret replaces the stored place only when Full names the text it is in; otherwise the stored place
// belongs to a text that is not shown (a file that could not be loaded, a paste that could not be kept).
void storePlace(const UnloadParts& form) {
    if (form.readingPlace.fullNamesShownText())
        SaveSetting(form.r1, form.r2, QStringLiteral("Zkl"), Str(form.readingPlace.caret()));
}

} // namespace

void runUnload(const UnloadParts& form) {
    Steps steps;
    steps.run([&] { WindowGeometry::saveTop(form.window, form.r1, form.r2); });    // 1
    steps.run([&] { WindowGeometry::saveLeft(form.window, form.r1, form.r2); });   // 2
    steps.run([&] { WindowGeometry::saveWidth(form.window, form.r1, form.r2); });  // 3
    steps.run([&] { WindowGeometry::saveHeight(form.window, form.r1, form.r2); }); // 4
    if (showsPastedText(form))                                                     // 5
        form.readingPlace.setFullNamesShownText(steps.run([&] { keepPastedText(form); }));
    steps.run([&] { storePlace(form); }); // 6
    // The place in the file shown joins the places of the other texts.
    steps.run([&] { form.recentFiles.keepPlace(form.readingPlace.caret(), form.RTB1.textLength()); });
    steps.run([&] { makeProgramFolderCurrent(form.programFolder); }); // 7
    steps.run([&] { form.findDialogs.closeFindDialog(); });           // 8
    steps.report(form.messageBox);
}
