#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One of the engine's voices, as the engine host lists them.
struct EngineVoice {
    QString name;
    QString identifier;
    QString language;
};

// The rows that the engine host prints for --list-voices.
QList<EngineVoice> parseEngineVoices(const QByteArray& listing);

// Asks the engine host for its voices and waits for the answer; nothing when the host cannot be run or
// does not answer within the time.
std::optional<QList<EngineVoice>> listEngineVoices(const QString& hostPath, int timeoutMs);

// Whether the engine knows the voice by this name, as its options window stores it (the identifier) or
// as a person writes it (the name, the identifier's last part), in any case, optionally followed by a
// variant ("+f3"). The engine accepts other names that it then cannot speak with (a variant's own
// file, "!v/f3", crashes it), so only these are let through.
bool isEngineVoice(const QList<EngineVoice>& voices, const QString& voice);
