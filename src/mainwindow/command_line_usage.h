#pragma once

#include <optional>

// What the command line settles before any application object is made, without a display: "--help"
// and "--version" print to standard output and end with 0; an option that neither the window nor the
// export (ExportCommandLine) knows ends with a one-line reason and status 2. Otherwise nothing: an
// export or the window runs.
std::optional<int> runCommandLineUsage(int argc, char** argv);

// The usage text "--help" prints: the window's command line and the export's.
const char* commandLineUsageText();
