#pragma once

#include <QList>
#include <QString>

// One piece of a speech request: a prosody change, a run of text to speak, or a bookmark.
struct SpeechSegment {
    enum class Kind { Speed, Pitch, Text, Mark };
    Kind kind = Kind::Text;
    int value = 0; // Speed, Pitch, Mark
    QString text;  // Text

    friend bool operator==(const SpeechSegment&, const SpeechSegment&) = default;
};

// Splits a request into segments at the inline tags \Spd=N\, \Pit=N\ and \mrk=N\ (names in any case,
// N a decimal 32-bit number). Anything else, a malformed tag or a lone backslash included, is text;
// neighbouring text is one run. offsets, when given, receives where each segment starts in the request.
QList<SpeechSegment> parseInlineTags(const QString& request, QList<qsizetype>* offsets = nullptr);

// Text that comes from outside a request's own tags (the document, the dictionary, the account's name)
// made unable to act as a tag: every backslash becomes a space, so a \mrk=2\ written there can neither
// end a reading nor start one. The length stays the same.
QString withoutSpeechTags(QString text);
