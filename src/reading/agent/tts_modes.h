#pragma once

#include <QString>

// The text-to-speech mode the program selects: the Russian voice.
inline const QString kRussianTtsModeId = QStringLiteral("{d1829431-b467-11d3-9A09-00105A40EA60}");

// The engine voice behind a mode id (compared without regard to case); an unknown id raises a
// RuntimeError 380.
QString voiceForTtsMode(const QString& modeId);
