#pragma once

#include "export/audio_format.h"
#include "export/sound_file_sink.h"
#include "export/subtitle_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Where and how the speech is saved.
struct OutputSettings {
    // The sound file; when splitting, the name the numbered parts are made from ("book.ogg" gives
    // "book-01.ogg", "book-02.ogg", ...). Subtitles go beside each sound file under its base name.
    QString target;
    AudioFormat format = AudioFormat::Mp3;
    int quality = 4;
    QList<SubtitleFormat> subtitles;
    int splitMinutes = 0; // 0: one file
    QString title;        // the title tag; empty: the target's base name
};

// The files of one export: the sound in one file or in numbered parts of at most splitMinutes each,
// cut only between chunks, and the subtitles beside them. Everything stays under temporary names until
// Finish puts all the files in place at once; Discard, or destroying it unfinished, leaves no file.
class ExportOutput {
public:
    ExportOutput(const OutputSettings& settings, int engineRate);
    ~ExportOutput();

    // Before a chunk's samples: a new part begins when the chunk would make the current one longer than
    // the limit. known is the chunk's length, or what has been made of it so far when it is not
    // complete yet (a very long chunk is written as it is made, and may go beyond the limit alone).
    bool beginChunk(qint64 known);
    bool write(const qint16* samples, qint64 count);
    // After a chunk's samples: its cue, over the voiced stretch [voicedFrom, voicedTo) counted from the
    // chunk's first sample; no cue when nothing was voiced or the caption is empty.
    bool endChunk(const QString& caption, qint64 voicedFrom, qint64 voicedTo);
    bool finish();
    void discard();

    // Gives the sound file a second name that outlives it (see AtomicOutputFile::keepAs), when it is
    // one file, not parts, and its format keeps the samples as they came (WAV). After a beginChunk.
    bool keepAs(const QString& path);
    // For such a file: the byte offset in it of the current chunk's first sample, once some sample of
    // the file was written; -1 otherwise.
    qint64 chunkOffset() const;

    QString error() const { return error_; }
    // The files put in place by Finish, sounds and subtitles, in order.
    QStringList files() const { return files_; }
    int parts() const { return int(parts_.size()); }
    qint64 samplesWritten() const { return total_; }

    // The files an export with these settings writes or, when splitting, may replace: the target and its
    // subtitles, or every existing numbered part of it.
    static QStringList existingFiles(const OutputSettings& settings);
    // Removes the hidden temporary files that an export to these settings' target left when it was killed
    // where the file system cannot hold unnamed files. Only while no other export to it runs.
    static void removeLeftovers(const OutputSettings& settings);
    // "book-07.ogg" for part 7 of 12 of "book.ogg": at least two digits, as many as the count needs.
    static QString partName(const QString& target, int part, int count);
    // "book.srt" beside "book.ogg".
    static QString subtitleName(const QString& soundFile, SubtitleFormat format);

private:
    struct Part {
        std::unique_ptr<SoundFileSink> sound;
        std::vector<std::unique_ptr<SubtitleWriter>> subtitles;
        qint64 samples = 0;
    };
    bool startPart();
    bool closePart(Part& part);
    bool fail(const QString& error);

    OutputSettings settings_;
    int engineRate_;
    qint64 limit_ = 0;
    std::vector<Part> parts_;
    qint64 chunkStart_ = 0; // in the current part
    qint64 total_ = 0;
    QStringList files_;
    QString error_;
};
