// Opening a text file of any bytes. The open command always opens it (a readable file under the size
// limit), tags it "WIN", "DOS" or "UTF-8", and shows what that code page makes of its bytes. Reopening
// the same file at startup (the view's own load, then the code-page test on the view) gives the same
// text and tag: the command's shortcut (the test on the bytes, one decoding) is no different reading.

#include "dialogs/cdlg_ex.h"
#include "dialogs/scripted_dialog_backend.h"
#include "document/cp1251.h"
#include "document/cp866.h"
#include "document/status_bar.h"
#include "document/text_file_loading.h"
#include "document/text_view.h"
#include "platform/keyboard_layout.h"
#include "platform/message_box.h"
#include "support/fuzzing.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>

namespace {

struct Window {
    TextView view;
    TextView reference;
    StatusBar status{view};
    RecordingKeyboardLayout keyboard;
    RecordingMessageBox messages;
    ScriptedDialogBackend dialogs;
    CdlgEx dialog{dialogs};
    QHash<QString, QString> settings;
    std::unique_ptr<TextFileLoading> files;

    Window() {
        TextFileLoading::Wiring wiring;
        wiring.readSetting = [this](const QString& key) {
            return settings.value(key);
        };
        wiring.writeSetting = [this](const QString& key, const QString& value) {
            settings.insert(key, value);
        };
        wiring.applySavedAppearance = [] {
        };
        wiring.dialog = [this]() -> CdlgEx& {
            return dialog;
        };
        files = std::make_unique<TextFileLoading>(view, status, keyboard, messages, std::move(wiring));
    }
};

Window* window = nullptr;

// The file is read on a thread of its own and handed to the view from the event loop.
void waitUntilLoaded(const TextFileLoading& files) {
    while (files.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QString decodedAs(const QString& tag, const QByteArray& bytes) {
    if (tag == QStringLiteral("UTF-8"))
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    return tag == QStringLiteral("DOS") ? cp866Decode(bytes) : cp1251Decode(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startQt(argc, argv, true);
    window = new Window;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Window& w = *window;
    const QByteArray bytes = bytesOf(data, size);
    const QString path = writeFuzzFile(QStringLiteral("book.txt"), bytes);
    w.dialogs.files.push_back(path);
    w.dialogs.fileRecords.clear();
    w.dialogs.calls.clear();
    w.messages.shown.clear();

    w.files->openCommand();
    waitUntilLoaded(*w.files);
    FUZZ_CHECK(w.messages.shown.empty(), w.messages.texts().join(u'\n'));
    FUZZ_CHECK(w.files->CurrentFile == path && w.settings.value(QStringLiteral("Full")) == path,
               w.files->CurrentFile);
    const QString tag = w.files->CodePageTag;
    FUZZ_CHECK(tag == QStringLiteral("WIN") || tag == QStringLiteral("DOS") || tag == QStringLiteral("UTF-8"),
               tag);
    FUZZ_CHECK(w.view.loadedAsUtf8() == (tag == QStringLiteral("UTF-8")), tag);
    const QString opened = w.view.Text();
    // The view turns every kind of line break into its own; the same text put in plainly reads the same.
    w.reference.setText(decodedAs(tag, bytes));
    FUZZ_CHECK(opened == w.reference.Text(), tag + QStringLiteral("\n") + visible(opened) +
                                                 QStringLiteral("\n") + visible(w.reference.Text()));

    w.view.setText(QStringLiteral("прежний текст"));
    w.files->CodePageTag.clear();
    w.files->reopenLastFile();
    w.files->detectAndConvert();
    waitUntilLoaded(*w.files);
    FUZZ_CHECK(w.files->CodePageTag == tag, w.files->CodePageTag + QStringLiteral(" / ") + tag);
    FUZZ_CHECK(w.view.Text() == opened, visible(w.view.Text()) + QStringLiteral("\n") + visible(opened));
    return 0;
}
