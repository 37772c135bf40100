#pragma once

#include "dialogs/dialog_backend.h"

// The real dialogs: QFileDialog, QColorDialog and QFontDialog (with a text colour list of our own),
// each modal to its owner's window when there is one, else to the whole program.
class QtDialogBackend : public DialogBackend {
public:
    int getOpenFileName(OpenFileRecord& record) override;
    int getSaveFileName(OpenFileRecord& record) override;
    int chooseColor(ColorRecord& record) override;
    int chooseFont(FontRecord& record) override;
    int dotsPerInchY(QWidget* owner) override;
    std::optional<QString> textFace(QWidget* owner, const LogFont& font) override;
    std::optional<QString> browseForFolder(QWidget* owner, const QString& root,
                                           const QString& prompt) override;
    int showHelp(QWidget* owner, const QString& helpFile, int command, int key) override;
    int showAbout(QWidget* owner, const QString& appName, const QString& text, const QIcon& icon) override;
};

// The name filters that QFileDialog takes for a NUL-separated list of description and pattern pairs
// ("Text\0*.txt;*.doc\0\0" gives "Text (*.txt *.doc)"); the list ends at its first empty string.
QStringList nameFiltersOf(const QString& filterList);
