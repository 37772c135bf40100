#pragma once

#include "export/audio_format.h"
#include "export/subtitle_writer.h"
#include "reading/chunk_selection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The export's command line: "vocalibrum --export BOOK.txt -o BOOK.ogg" and its options. "--help" and
// "--version" are the program's (CommandLineUsage); without --export the window starts.
struct CommandLine {
    QStringList inputs;
    QString output; // a file for one input, a folder for several; empty: beside each input
    std::optional<AudioFormat> format;
    std::optional<int> quality;
    std::optional<int> speed;
    std::optional<int> pitch;
    QString voice;
    std::optional<ReadingMode> mode;
    QList<SubtitleFormat> subtitles;
    int splitMinutes = 0;
    int jobs = 0;
    bool force = false;
    QString dictionary;
};

struct CommandLineParse {
    std::optional<CommandLine> line;
    QString error; // why the arguments were refused, in one line
};

namespace ExportCommandLine {
// Exit statuses.
constexpr int Success = 0;
constexpr int Failed = 1;
constexpr int BadArguments = 2;
// The files are written, but the engine could not speak some chunks.
constexpr int Incomplete = 3;
constexpr int Interrupted = 130;

// Whether the arguments ask for an export rather than the window: "--export" before any "--".
bool requested(int argc, char** argv);
// arguments[0] is the program. After "--" every argument is a text to export.
CommandLineParse parse(const QStringList& arguments);
// The synopsis lines, the options and the notes after them (resuming, exit statuses), for the
// program's usage text.
QString synopsisText();
QString optionsText();
QString notesText();
} // namespace ExportCommandLine
