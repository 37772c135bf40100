#pragma once

#include <QStringList>
#include <optional>

// "vocalibrum --version" and "vocalibrum --help": printed to standard output, without a display. The
// status to end with when the arguments ask for one of them, else nothing. Run before the application
// object is made.
std::optional<int> RunCommandLineUsage(int argc, char** argv);
