#pragma once

#include <QString>

// Where the program keeps its files. In a build tree or a portable copy everything is in the executable's
// folder. An installed program keeps its read-only files in the data folder (share/vocalibrum beside
// the prefix's bin) and the files the user changes (glukdig.txt, Clipboard.txt) in a folder of the
// user's own (~/.local/share/Vocalibrum), which is its program folder.
struct ProgramFolders {
    QString programFolder; // made current at startup; glukdig.txt and Clipboard.txt
    QString dataFolder;    // invisible.acs, the help and the default glukdig.txt
    QString engineHost;    // the speech engine host executable
    bool installed = false;
};

// The folders of a program run from executableFolder: the executable's folder itself when it holds the
// character file, else the installed layout when its data folder does, else (nothing found) the
// executable's folder, whose startup then names the missing file. userFolder is the installed program's
// folder for the user's files.
ProgramFolders locateProgramFolders(const QString& executableFolder, const QString& userFolder);

// Where an installed program's data folder and engine host folder are, relative to its executable's
// folder (from the install layout the build was configured with).
struct InstalledLayout {
    QString dataFromBin;
    QString hostFromBin;
};
InstalledLayout installedLayoutFromBin();

// The user's data folder of the program: Vocalibrum in the XDG data home (~/.local/share).
QString userProgramFolder();

// For an installed program: makes the user's folder (for the user alone) and copies the default
// dictionary there when it has none yet, so the user edits a copy of their own. Leaves a folder that is
// the data folder alone. Throws RuntimeError 75 when the folder or the copy cannot be made.
void seedProgramFolder(const QString& programFolder, const QString& dataFolder);

// Makes the program folder the current one (at startup and at shutdown). There are no drives here: the
// folder alone becomes current. Throws RuntimeError 75 when it cannot.
void makeProgramFolderCurrent(const QString& programFolder);
