#pragma once

#include <QString>

class MessageBox;
class ProgramStarter;
class QObject;

// The help document in the program folder.
QString helpFilePath(const QString& programFolder);

// Mnureviev: opens the help document in the system's viewer and returns at once. When no viewer can
// be started, or the desktop finds no program that can show the document, the user is told why, and the
// program goes on. A report that comes late is shown while `window` (the owner of the message box)
// lives.
void showHelp(ProgramStarter& starter, MessageBox& messageBox, const QString& programFolder,
              QObject* window = nullptr);

// Mnuabout: the six lines of the about box, joined by CR LF, and its title.
QString aboutText();
QString aboutTitle();
// Shows the about box (information icon) and returns when the user closes it.
void showAbout(MessageBox& messageBox);
