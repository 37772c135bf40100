#pragma once

#include <QString>

// The folder that holds the system's power-off program, without a trailing separator. Stands in for the
// Windows system folder.
QString systemFolder();

// The Windows version word's sign picks a branch in two places; here the NT branch is always taken.
inline int GetVersion() {
    return 0x0A00;
}
