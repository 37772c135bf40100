/*
 * Swaps the view's text for the clipboard's, then resets appearance, caret, status label and
 * focus, each step contained separately.
 */
#include "document/clipboard_paste.h"

#include "core/containment.h"
#include "document/status_bar.h"
#include "document/text_view.h"

#include <QClipboard>
#include <QGuiApplication>

void pasteFromClipboard(TextView& view, StatusBar& status,
                        const std::function<void()>& applySavedAppearance) {
    // Emptied first, so a failure while reading the clipboard leaves no old text under the new
    // label.
    contained([&] { view.setText(QString()); });
    contained([&] { view.setText(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    contained([&] { view.setSelStart(0), view.setSelLength(view.textLength()); });
    contained([&] { applySavedAppearance(); });
    contained([&] { view.setSelStart(0); });
    contained([&] { status.RefreshStatus(QStringLiteral("Clipboard"), QStringLiteral("WIN")); });
    contained([&] { view.SetFocus(); });
    contained([&] { view.setSelStart(0); });
}
