/*
 * Draws a one-line progress bar that overwrites itself. Nothing is drawn unless the stream is a
 * terminal, and shown_ records that a bar is standing, so clearing writes only when there is one
 * to erase.
 */
#include "export/terminal_progress.h"

#include <cmath>
#include <unistd.h>

TerminalProgress::TerminalProgress(std::FILE* stream)
    : stream_(stream)
    , terminal_(isatty(fileno(stream)) != 0) {}

QString TerminalProgress::line(const ExportProgress& progress, const QString& prefix, int barWidth) {
    // The bounds keep both repeat counts below from going negative. At 0.45 and width 30, 13 marks
    // and 17 dots are drawn.
    const double fraction = qBound(0.0, progress.fraction(), 1.0);
    const int filled = int(std::floor(fraction * barWidth));
    const qint64 remaining = progress.remainingMs();
    const double speed = progress.speed();
    return QStringLiteral("%1%2% [%3%4] %5 речи за %6, %7×, осталось %8")
        .arg(prefix)
        .arg(int(std::floor(fraction * 100.0)), 3)
        .arg(QString(filled, u'#'), QString(barWidth - filled, u'.'),
             ExportTexts::duration(qint64(progress.audioSeconds() * 1000.0)),
             ExportTexts::duration(progress.elapsedMs),
             speed >= 10 ? QString::number(qRound(speed)) : QString::number(speed, 'f', 1),
             remaining < 0 ? QStringLiteral("—") : ExportTexts::duration(remaining));
}

void TerminalProgress::show(const ExportProgress& progress, const QString& prefix) {
    if (!terminal_)
        return;
    // Erasing to the line's end removes what a longer bar left; without a newline, the flush makes
    // it appear.
    std::fprintf(stream_, "\r\033[K%s", line(progress, prefix).toLocal8Bit().constData());
    std::fflush(stream_);
    shown_ = true;
}

void TerminalProgress::clear() {
    if (!shown_)
        return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    shown_ = false;
}
