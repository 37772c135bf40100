#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The program's own files the export speaks with, where the window's startup finds them.
struct ExportProgramFiles {
    QString dictionary;    // glukdig.txt, unless --dictionary names another
    QString characterFile; // invisible.acs
    QString engineHost;    // vocalibrum-speech
};

// Runs "vocalibrum --export ..." (see ExportCommandLine) on the QCoreApplication that main made: no
// window, no sound device. Progress goes to stderr as a bar when it is a terminal, the files written
// to stdout, every failure to stderr as one line. readOption gives the window's stored settings
// ("Speed", "Pit"), which are the defaults. Returns the exit status.
int runCommandLine(const QStringList& arguments, const ExportProgramFiles& files,
                   const std::function<QString(const QString& key)>& readOption);
