/*
 * Writes cues as LRC, SRT or WebVTT text into an AtomicOutputFile. Opening writes what the format
 * needs ahead of its first cue; each added cue then has its sample positions turned into
 * milliseconds and those into the format's time text, and goes out as UTF-8. The format names used
 * to choose a format are kept here too.
 */
#include "export/subtitle_writer.h"

namespace SubtitleFormats {

QList<SubtitleFormat> all() {
    return {SubtitleFormat::Lrc, SubtitleFormat::Srt, SubtitleFormat::WebVtt};
}

QString nameOf(SubtitleFormat format) {
    switch (format) {
    case SubtitleFormat::Lrc:
        return QStringLiteral("lrc");
    case SubtitleFormat::Srt:
        return QStringLiteral("srt");
    case SubtitleFormat::WebVtt:
        return QStringLiteral("vtt");
    }
    return {};
}

std::optional<SubtitleFormat> fromName(const QString& name) {
    const QString wanted = name.trimmed().toLower();
    // Accepted besides "vtt", the name that nameOf gives and the loop below finds.
    if (wanted == QStringLiteral("webvtt"))
        return SubtitleFormat::WebVtt;
    for (SubtitleFormat format : all()) {
        if (nameOf(format) == wanted)
            return format;
    }
    return std::nullopt;
}

} // namespace SubtitleFormats

namespace {

QString two(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString three(qint64 value) {
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

// 3723045 ms becomes 01:02:03 with 045 after the separator. Hours are not wrapped and may grow
// past two digits.
QString clockTime(qint64 milliseconds, QChar separator) {
    const qint64 hours = milliseconds / 3600000;
    const qint64 minutes = milliseconds / 60000 % 60;
    const qint64 seconds = milliseconds / 1000 % 60;
    return two(hours) + u':' + two(minutes) + u':' + two(seconds) + separator + three(milliseconds % 1000);
}

QString vttEscaped(QString text) {
    // The ampersand has to go first: replaced later, it would turn a new "&lt;" into "&amp;lt;".
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

} // namespace

SubtitleWriter::SubtitleWriter(const QString& target, SubtitleFormat format, int sampleRate,
                               const QString& title)
    : file_(target)
    , format_(format)
    , sampleRate_(sampleRate)
    , title_(title) {}

QString SubtitleWriter::lrcTime(qint64 milliseconds) {
    // Minutes go on past 59: players read "[75:02.50]".
    const qint64 centiseconds = milliseconds / 10;
    // 4502509 ms is cut to 450250 centiseconds: 75 minutes, 2 seconds and 50 hundredths.
    return QStringLiteral("[%1:%2.%3]")
        .arg(two(centiseconds / 6000), two(centiseconds / 100 % 60), two(centiseconds % 100));
}

QString SubtitleWriter::srtTime(qint64 milliseconds) {
    return clockTime(milliseconds, u',');
}

QString SubtitleWriter::vttTime(qint64 milliseconds) {
    return clockTime(milliseconds, u'.');
}

qint64 SubtitleWriter::milliseconds(qint64 samples, bool roundUp) const {
    // Multiplying before dividing keeps the fraction for the rounding. At 22050 Hz, 100 samples
    // last about 4.5 ms, giving 4 rounded down and 5 rounded up.
    const qint64 scaled = samples * 1000;
    return roundUp ? (scaled + sampleRate_ - 1) / sampleRate_ : scaled / sampleRate_;
}

bool SubtitleWriter::put(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure.
    return file_.write(bytes.constData(), bytes.size()) == bytes.size();
}

bool SubtitleWriter::open() {
    if (!file_.open())
        return false;
    switch (format_) {
    case SubtitleFormat::Lrc:
        // A "]" in the title would end the tag early.
        return put(QStringLiteral("[ti:%1]\n[re:Vocalibrum]\n").arg(QString(title_).replace(u']', u')')));
    case SubtitleFormat::Srt:
        return true;
    case SubtitleFormat::WebVtt:
        return put(QStringLiteral("WEBVTT\n\n"));
    }
    return true;
}

bool SubtitleWriter::add(qint64 start, qint64 end, const QString& text) {
    const qint64 from = milliseconds(start, false);
    // A cue whose end is not after its start still lasts one millisecond.
    const qint64 to = qMax(from + 1, milliseconds(end, true));
    ++cues_;
    switch (format_) {
    case SubtitleFormat::Lrc:
        // An LRC line carries only its start time; the end is dropped.
        return put(lrcTime(from) + text + u'\n');
    case SubtitleFormat::Srt:
        // Times and text are filled in by a single arg call, so a "%1" within the text is not
        // taken for a placeholder.
        return put(QStringLiteral("%1\n%2 --> %3\n%4\n\n").arg(cues_).arg(srtTime(from), srtTime(to), text));
    case SubtitleFormat::WebVtt:
        return put(QStringLiteral("%1 --> %2\n%3\n\n").arg(vttTime(from), vttTime(to), vttEscaped(text)));
    }
    return true;
}
