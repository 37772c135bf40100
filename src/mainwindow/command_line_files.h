#pragma once

#include <QString>
#include <QStringList>

// The files named on the window's command line ("vocalibrum FILE ..."), as absolute paths: a relative
// path is taken from the folder the program was started in (startup moves to the program folder), a
// "file:" URL as its local file. Options (arguments that begin with "-", up to a "--") are not files;
// those the program does not know are listed in unknownOptions.
struct CommandLineFiles {
    QStringList files;
    QStringList unknownOptions;
};

// arguments without the program's own name.
CommandLineFiles parseCommandLineFiles(const QStringList& arguments, const QString& startFolder);
