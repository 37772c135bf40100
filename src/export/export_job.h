#pragma once

#include "export/book_text.h"
#include "export/export_output.h"
#include "reading/agent/request_segments.h"
#include "reading/chunk_selection.h"

#include <QString>
#include <functional>

// Everything an export needs, taken at its start: the text and how reading would speak it, where the
// speech goes, and how the work is done. Nothing in it refers back to the window, so the export can run
// on a thread of its own.
struct ExportJob {
    // The text from where speaking starts.
    BookText text;
    ReadingMode mode = ReadingMode::Sentences;
    // Must be safe to call from the export's thread (a copy of the dictionary, not the window's).
    ChunkDictionary applyDictionary;
    QString speedTag = QStringLiteral("\\Spd=70\\");
    QString pitchTag = QStringLiteral("\\Pit=80\\");
    // The character's voice and volume; the tags set speed and pitch.
    SpeakingVoice voice;

    OutputSettings output;
    // An existing file is replaced only when the user has agreed (or asked for it on the command line).
    bool replaceExisting = false;

    // Engine host processes at once; 0: one per core and one more (Exporter::defaultJobs).
    int jobs = 0;
    // Empty: vocalibrum-speech next to the running executable.
    QString engineHostPath;
    // Empty: the user's cache folder.
    QString cacheRoot;
    // A host silent this long while it has work is restarted.
    int watchdogMs = 10000;
    // Below normal priority, so that reading aloud meanwhile keeps up.
    bool lowPriority = false;
};
