#pragma once

#include "dialogs/dialog_backend.h"

#include <QStringList>

#include <deque>
#include <vector>

// Test double: each dialog plays the next scripted answer (nothing scripted, or an empty answer, is a
// cancel) and keeps a copy of the record it was given, as it was before the answer was written into it.
// A confirmed colour is also left as the first custom colour, as a user who defines it would.
class ScriptedDialogBackend : public DialogBackend {
public:
    struct FontChoice {
        QString faceName;
        int pointSize = 100; // tenths
        int weight = 400;
        bool boldType = false; // the dialog's own report of a bold choice
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        quint32 colour = 0;
    };

    // Full paths to choose in the open and save dialogs.
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<quint32>> colours;
    std::deque<std::optional<FontChoice>> fonts;
    std::deque<std::optional<QString>> folders;

    int dpi = 96;
    // textFace answers the record's face name, or this when set; nothing when fontCreationFails.
    QString realFace;
    bool fontCreationFails = false;
    int helpResult = 1;

    std::vector<OpenFileRecord> fileRecords;
    std::vector<ColorRecord> colourRecords;
    std::vector<FontRecord> fontRecords;
    std::vector<QWidget*> dpiOwners;
    // One word per dialog shown, in order: "open", "save", "colour", "font", "folder", "help", "about".
    QStringList calls;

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

private:
    int playFile(OpenFileRecord& record);
};
