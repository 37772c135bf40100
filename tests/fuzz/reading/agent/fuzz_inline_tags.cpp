// A speech request's inline tags on any text. The segments are well formed (no empty text, no two text
// runs side by side), and writing them out again, each tag in its plain spelling, reads back as the
// same segments: nothing of the request is lost or invented, and no tag is seen where there was none.

#include "reading/agent/inline_tags.h"
#include "support/fuzzing.h"

namespace {

QString writtenOut(const QList<SpeechSegment>& segments) {
    QString request;
    for (const SpeechSegment& segment : segments) {
        switch (segment.kind) {
        case SpeechSegment::Kind::Text:
            request += segment.text;
            break;
        case SpeechSegment::Kind::Speed:
            request += QStringLiteral("\\Spd=%1\\").arg(segment.value);
            break;
        case SpeechSegment::Kind::Pitch:
            request += QStringLiteral("\\Pit=%1\\").arg(segment.value);
            break;
        case SpeechSegment::Kind::Mark:
            request += QStringLiteral("\\mrk=%1\\").arg(segment.value);
            break;
        }
    }
    return request;
}

QString describe(const QList<SpeechSegment>& segments) {
    QString shown;
    for (const SpeechSegment& segment : segments) {
        if (segment.kind == SpeechSegment::Kind::Text)
            shown += QStringLiteral("[%1]").arg(visible(segment.text));
        else
            shown += QStringLiteral("<%1:%2>").arg(int(segment.kind)).arg(segment.value);
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString request = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<SpeechSegment> segments = parseInlineTags(request);

    qsizetype textLength = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const SpeechSegment& segment = segments.at(i);
        if (segment.kind != SpeechSegment::Kind::Text) {
            FUZZ_CHECK(segment.text.isEmpty(), describe(segments));
            continue;
        }
        FUZZ_CHECK(!segment.text.isEmpty(), describe(segments));
        FUZZ_CHECK(i == 0 || segments.at(i - 1).kind != SpeechSegment::Kind::Text, describe(segments));
        textLength += segment.text.size();
    }
    FUZZ_CHECK(textLength <= request.size(), describe(segments));
    // A request without a backslash holds no tag.
    if (!request.contains(u'\\'))
        FUZZ_CHECK(request.isEmpty() ? segments.isEmpty() : segments.size() == 1, describe(segments));

    const QString written = writtenOut(segments);
    const QList<SpeechSegment> again = parseInlineTags(written);
    FUZZ_CHECK(again == segments, visible(request) + QStringLiteral("\n") + describe(segments) +
                                      QStringLiteral("\n") + describe(again));
    return 0;
}
