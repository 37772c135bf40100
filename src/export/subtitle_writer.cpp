#include "export/subtitle_writer.h"

namespace SubtitleFormats {

QList<SubtitleFormat> All() {
    return {SubtitleFormat::Lrc, SubtitleFormat::Srt, SubtitleFormat::WebVtt};
}

QString Name(SubtitleFormat format) {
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

std::optional<SubtitleFormat> FromName(const QString& name) {
    const QString wanted = name.trimmed().toLower();
    if (wanted == QStringLiteral("webvtt"))
        return SubtitleFormat::WebVtt;
    for (SubtitleFormat format : All()) {
        if (Name(format) == wanted)
            return format;
    }
    return std::nullopt;
}

} // namespace SubtitleFormats

namespace {

QString Two(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString Three(qint64 value) {
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

QString ClockTime(qint64 milliseconds, QChar separator) {
    const qint64 hours = milliseconds / 3600000;
    const qint64 minutes = milliseconds / 60000 % 60;
    const qint64 seconds = milliseconds / 1000 % 60;
    return Two(hours) + u':' + Two(minutes) + u':' + Two(seconds) + separator + Three(milliseconds % 1000);
}

QString VttEscaped(QString text) {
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

QString SubtitleWriter::LrcTime(qint64 milliseconds) {
    // Minutes go on past 59: players read "[75:02.50]".
    const qint64 centiseconds = milliseconds / 10;
    return QStringLiteral("[%1:%2.%3]")
        .arg(Two(centiseconds / 6000), Two(centiseconds / 100 % 60), Two(centiseconds % 100));
}

QString SubtitleWriter::SrtTime(qint64 milliseconds) {
    return ClockTime(milliseconds, u',');
}

QString SubtitleWriter::VttTime(qint64 milliseconds) {
    return ClockTime(milliseconds, u'.');
}

qint64 SubtitleWriter::Milliseconds(qint64 samples, bool roundUp) const {
    const qint64 scaled = samples * 1000;
    return roundUp ? (scaled + sampleRate_ - 1) / sampleRate_ : scaled / sampleRate_;
}

bool SubtitleWriter::Put(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return file_.Write(bytes.constData(), bytes.size()) == bytes.size();
}

bool SubtitleWriter::Open() {
    if (!file_.Open())
        return false;
    switch (format_) {
    case SubtitleFormat::Lrc:
        return Put(QStringLiteral("[ti:%1]\n[re:Vocalibrum]\n").arg(QString(title_).replace(u']', u')')));
    case SubtitleFormat::Srt:
        return true;
    case SubtitleFormat::WebVtt:
        return Put(QStringLiteral("WEBVTT\n\n"));
    }
    return true;
}

bool SubtitleWriter::Add(qint64 start, qint64 end, const QString& text) {
    const qint64 from = Milliseconds(start, false);
    const qint64 to = qMax(from + 1, Milliseconds(end, true));
    ++cues_;
    switch (format_) {
    case SubtitleFormat::Lrc:
        return Put(LrcTime(from) + text + u'\n');
    case SubtitleFormat::Srt:
        return Put(QStringLiteral("%1\n%2 --> %3\n%4\n\n").arg(cues_).arg(SrtTime(from), SrtTime(to), text));
    case SubtitleFormat::WebVtt:
        return Put(QStringLiteral("%1 --> %2\n%3\n\n").arg(VttTime(from), VttTime(to), VttEscaped(text)));
    }
    return true;
}
