#pragma once

#include <QString>

class FindDialogHost;
class MessageBox;
class QWidget;
class ReadingPlace;
class RecentFiles;
class StatusBar;
class TextView;

// What the unload stores and closes of the main window.
struct UnloadParts {
    const QWidget& window;
    const QString& r1;
    const QString& r2;
    TextView& RTB1;
    StatusBar& Picture2;
    ReadingPlace& readingPlace;
    RecentFiles& recentFiles;
    FindDialogHost& findDialogs;
    MessageBox& messageBox;
    QString programFolder;
};

// The Unload event: geometry, the pasted text with its place, the caret, then the find dialog. A
// failing step does not stop the others, so one unwritable file never costs the reading position; once
// all have run, the failures are shown together in one message, each cause once (a settings file that
// cannot be written fails every step that writes it).
void runUnload(const UnloadParts& form);
