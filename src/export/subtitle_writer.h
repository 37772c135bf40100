#pragma once

#include "export/atomic_output_file.h"

#include <QList>
#include <QString>
#include <optional>

enum class SubtitleFormat { Lrc, Srt, WebVtt };

namespace SubtitleFormats {
QList<SubtitleFormat> all();
// "lrc", "srt", "vtt": the command line's names and the files' extensions.
QString nameOf(SubtitleFormat format);
std::optional<SubtitleFormat> fromName(const QString& name);
} // namespace SubtitleFormats

// A subtitle file beside a sound file, written cue by cue as the sound is, and put in place with it.
// Times are in samples of the sound at the given rate, so a ten-hour book stays in step to the sample.
class SubtitleWriter {
public:
    SubtitleWriter(const QString& target, SubtitleFormat format, int sampleRate, const QString& title);

    bool open();
    // One cue: the text shown from start to end (samples from the start of the sound file).
    bool add(qint64 start, qint64 end, const QString& text);
    bool close() { return file_.close(); }
    bool commit(const QString& finalName = QString()) { return file_.commit(finalName); }
    void discard() { file_.discard(); }
    QString error() const { return file_.error(); }

    // The times as each format writes them; start times are rounded down, end times up.
    static QString lrcTime(qint64 milliseconds);
    static QString srtTime(qint64 milliseconds);
    static QString vttTime(qint64 milliseconds);

private:
    bool put(const QString& text);
    qint64 milliseconds(qint64 samples, bool roundUp) const;

    AtomicOutputFile file_;
    SubtitleFormat format_;
    int sampleRate_;
    QString title_;
    int cues_ = 0;
};
