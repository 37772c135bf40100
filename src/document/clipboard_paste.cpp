#include "document/clipboard_paste.h"

#include "core/containment.h"
#include "document/status_bar.h"
#include "document/text_view.h"

#include <QClipboard>
#include <QGuiApplication>

void PasteFromClipboard(TextView& view, StatusBar& status,
                        const std::function<void()>& applySavedAppearance) {
    Contained([&] { view.setText(QString()); });
    Contained([&] { view.setText(QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    Contained([&] { view.setSelStart(0), view.setSelLength(view.TextLength()); });
    Contained([&] { applySavedAppearance(); });
    Contained([&] { view.setSelStart(0); });
    Contained([&] { status.RefreshStatus(QStringLiteral("Clipboard"), QStringLiteral("WIN")); });
    Contained([&] { view.SetFocus(); });
    Contained([&] { view.setSelStart(0); });
}
