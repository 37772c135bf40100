#pragma once

class QCoreApplication;

// "vocalibrum --export ...": the export's command line with the program's own files (the user's
// dictionary, the character file, the engine host) found where the window's startup finds them, and the
// window's stored speed and pitch as defaults. No display, no sound device. Returns the exit status.
int runExportProgram(QCoreApplication& app);
