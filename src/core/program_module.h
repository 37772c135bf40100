#pragma once

#include <QString>

// A library of the program's own opened on first use, not at start: what it links (Poppler, Qt
// Multimedia, libsndfile) then costs a start that never needs it nothing. The modules live at one place
// relative to the executable's folder in the build tree and the installed tree (libexec/vocalibrum
// beside its bin), and each gives one entry point.
namespace ProgramModule {

// The entry point `symbol` of the module file `fileName`, or null with *error set to a Russian
// sentence naming the module (missing, damaged or not ours). A module once opened stays open.
void* entry(const QString& fileName, const char* symbol, QString* error);

// The folder the modules are looked for in: the one beside the executable's folder, unless set.
QString folder();
// Another folder (an empty string: the usual one again), for tests of a missing module.
void setFolder(const QString& folder);

} // namespace ProgramModule
