#pragma once

#include "export/atomic_output_file.h"

#include <QList>
#include <QString>
#include <optional>

enum class SubtitleFormat { Lrc, Srt, WebVtt };

namespace SubtitleFormats {
QList<SubtitleFormat> All();
// "lrc", "srt", "vtt": the command line's names and the files' extensions.
QString Name(SubtitleFormat format);
std::optional<SubtitleFormat> FromName(const QString& name);
} // namespace SubtitleFormats

// A subtitle file beside a sound file, written cue by cue as the sound is, and put in place with it.
// Times are in samples of the sound at the given rate, so a ten-hour book stays in step to the sample.
class SubtitleWriter {
public:
    SubtitleWriter(const QString& target, SubtitleFormat format, int sampleRate, const QString& title);

    bool Open();
    // One cue: the text shown from start to end (samples from the start of the sound file).
    bool Add(qint64 start, qint64 end, const QString& text);
    bool Close() { return file_.Close(); }
    bool Commit(const QString& finalName = QString()) { return file_.Commit(finalName); }
    void Discard() { file_.Discard(); }
    QString error() const { return file_.error(); }

    // The times as each format writes them; start times are rounded down, end times up.
    static QString LrcTime(qint64 milliseconds);
    static QString SrtTime(qint64 milliseconds);
    static QString VttTime(qint64 milliseconds);

private:
    bool Put(const QString& text);
    qint64 Milliseconds(qint64 samples, bool roundUp) const;

    AtomicOutputFile file_;
    SubtitleFormat format_;
    int sampleRate_;
    QString title_;
    int cues_ = 0;
};
