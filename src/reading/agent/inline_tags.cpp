/*
 * Cuts a request into text runs and tag segments in one pass from left to right. parseInlineTags
 * finds the next backslash and asks tagAt whether a tag starts there; a tag ends the current run,
 * and anything else joins it. Malformed input is therefore kept as text rather than dropped.
 */
#include "reading/agent/inline_tags.h"

#include <optional>

namespace {

struct Tag {
    SpeechSegment::Kind kind;
    int value;
    qsizetype length; // backslash to backslash, both included
};

// The tag starting with the backslash at `at`, if it is one.
std::optional<Tag> tagAt(const QString& text, qsizetype at) {
    static const struct {
        QLatin1StringView name;
        SpeechSegment::Kind kind;
    } names[] = {
        {QLatin1StringView("spd="), SpeechSegment::Kind::Speed},
        {QLatin1StringView("pit="), SpeechSegment::Kind::Pitch},
        {QLatin1StringView("mrk="), SpeechSegment::Kind::Mark},
    };
    const QStringView rest = QStringView(text).mid(at + 1);
    for (const auto& name : names) {
        if (!rest.startsWith(name.name, Qt::CaseInsensitive))
            continue;
        const qsizetype close = rest.indexOf(u'\\', name.name.size());
        if (close < 0)
            return std::nullopt;
        const QStringView number = rest.mid(name.name.size(), close - name.name.size());
        // toInt alone would let spaces and a plus sign through.
        bool digits = !number.isEmpty();
        for (qsizetype i = 0; i < number.size() && digits; ++i) {
            const QChar c = number[i];
            digits = (c >= u'0' && c <= u'9') || (c == u'-' && i == 0 && number.size() > 1);
        }
        bool ok = false;
        // toInt still refuses a number too large for an int, and such a tag stays text.
        const int value = digits ? number.toInt(&ok) : 0;
        if (!ok)
            return std::nullopt;
        return Tag{name.kind, value, close + 2};
    }
    return std::nullopt;
}

} // namespace

QList<SpeechSegment> parseInlineTags(const QString& request, QList<qsizetype>* offsets) {
    QList<SpeechSegment> segments;
    QString run;
    qsizetype runStart = 0;
    // Skips an empty run, so adjacent tags get no empty text between them.
    auto flush = [&] {
        if (!run.isEmpty()) {
            segments.append({SpeechSegment::Kind::Text, 0, run});
            if (offsets)
                offsets->append(runStart);
        }
        run.clear();
    };
    qsizetype pos = 0;
    while (pos < request.size()) {
        // A run that already holds a literal backslash keeps its earlier start.
        if (run.isEmpty())
            runStart = pos;
        const qsizetype slash = request.indexOf(u'\\', pos);
        if (slash < 0) {
            run += QStringView(request).mid(pos);
            break;
        }
        run += QStringView(request).mid(pos, slash - pos);
        if (const auto tag = tagAt(request, slash)) {
            flush();
            segments.append({tag->kind, tag->value, {}});
            if (offsets)
                offsets->append(slash);
            pos = slash + tag->length;
        } else {
            run += u'\\';
            pos = slash + 1;
        }
    }
    flush();
    return segments;
}

QString withoutSpeechTags(QString text) {
    text.replace(u'\\', u' ');
    return text;
}
