#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Runs the command line's work (see CommandLineUsage) on the QCoreApplication that main made: no
// window, no sound device. Progress goes to stderr as a bar when it is a terminal, the files written
// to stdout, every failure to stderr as one line. readOption gives the window's stored settings
// ("Speed", "Pit"), which are the defaults. Returns the exit status.
int RunCommandLine(const QStringList& arguments,
                   const std::function<QString(const QString& key)>& readOption);
