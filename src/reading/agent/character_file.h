#pragma once

#include <QString>

// What a character file holds: the voice and its defaults before any tag.
struct CharacterProfile {
    QString voice = QStringLiteral("ru");
    int speed = 70;
    int pitch = 80;
    int volume = 100; // the engine's scale, 100 normal
};

// Reads a character file: "key=value" lines, "#" comments and blank lines, and first of all the line
// "format=vocalibrum-character 1". Keys: voice, speed, pitch, volume. A missing file raises
// RuntimeError 53, an unreadable or malformed one 75; both name the file.
CharacterProfile loadCharacterFile(const QString& path);
