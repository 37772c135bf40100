#pragma once

#include <QString>

// One piece of a request as the engine takes it: a text run with its voice, or a bookmark.
struct EngineSegment {
    bool isMark = false;
    int mark = 0;
    int rate = 175;
    int pitch = 50;
    int volume = 100;
    QString voice;
    QString text;
    // Where the run's text starts in the request's text, for the places of its words.
    qsizetype textOffset = 0;

    friend bool operator==(const EngineSegment&, const EngineSegment&) = default;
};

// The voice a character speaks with: its engine voice and volume, and the speed and pitch that the
// tags of its requests have set so far (they last from request to request).
struct SpeakingVoice {
    QString voice;
    int volume = 100; // the engine's scale, 100 normal
    int speed = 70;
    int pitch = 80;
};
