#pragma once

class QApplication;

// The program with its window: "vocalibrum [FILE ...]". When a window of the program runs already, the
// files are handed to it and this start ends; else the window starts, with its files where this
// program finds them (beside it, or installed), and opens the files named. Options were
// settled before the application was made (runCommandLineUsage).
int runWindowProgram(QApplication& app);
