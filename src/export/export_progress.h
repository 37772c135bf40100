#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// How far an export has come.
struct ExportProgress {
    qint64 charactersDone = 0; // of the text, up to the end of the last chunk written
    qint64 charactersTotal = 0;
    qint64 samplesWritten = 0;
    int sampleRate = 0;
    qint64 elapsedMs = 0;
    int chunksWritten = 0;
    int chunksFromCache = 0; // spoken by an earlier, interrupted export

    double fraction() const { return charactersTotal > 0 ? double(charactersDone) / charactersTotal : 0.0; }
    double audioSeconds() const { return sampleRate > 0 ? double(samplesWritten) / sampleRate : 0.0; }
    // Audio seconds written per second of wall time.
    double speed() const { return elapsedMs > 0 ? audioSeconds() * 1000.0 / elapsedMs : 0.0; }
    // From the pace so far; -1 until there is one.
    qint64 remainingMs() const;
};

// A chunk the engine could not speak: it died (or hung) on it, and the chunk's speech is missing.
struct UnspokenChunk {
    int index = 0;  // 0-based
    int offset = 0; // in the text exported
    QString excerpt;
};

// How an export ended.
struct ExportSummary {
    enum class Status { Completed, Cancelled, Failed };
    Status status = Status::Failed;
    QString error;             // Failed: why, in one line
    bool targetExists = false; // Failed because a file would have been replaced without leave
    QStringList files;
    ExportProgress progress;
    QList<UnspokenChunk> unspoken;
    int engineRestarts = 0;
    // Completed: the cache could not be written, so a cancel would have lost the work (told, not fatal).
    bool cacheUnavailable = false;
    // The dictionary made more of some chunk than it may: that chunk was spoken as far as its limit.
    bool dictionaryCut = false;
};

Q_DECLARE_METATYPE(ExportProgress)
Q_DECLARE_METATYPE(ExportSummary)

namespace ExportTexts {
// "1:02:03" or "2:03".
QString duration(qint64 milliseconds);
// "123 456"
QString number(qint64 value);
// "Готово 45 % (12 345 из 27 000 знаков)"
QString done(const ExportProgress& progress);
// "Прошло 0:42, осталось 1:10"
QString times(const ExportProgress& progress);
// "Скорость: 85× быстрее реального времени"
QString speed(const ExportProgress& progress);
// "Записано 1:02:03 речи"
QString audio(const ExportProgress& progress);
// Several lines: what was written, which chunks could not be spoken; or why it stopped.
QString summary(const ExportSummary& summary);
} // namespace ExportTexts
