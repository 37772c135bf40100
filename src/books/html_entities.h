#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The character of a named HTML entity ("amp", "nbsp", "laquo", the Latin-1, Greek and common
// typographic ones), without the "&" and ";".
std::optional<QString> namedEntity(QStringView name);

// The character of a numeric reference's number ("#1025", "#x401"). Numbers that name no character
// (zero, surrogates, beyond U+10FFFF) give the replacement character; 128 to 159 are read as the
// Windows-1252 characters that old pages mean by them.
QString numericEntity(QStringView reference);

// Text with every entity and character reference decoded, as a tolerant HTML reader sees it: a name
// needs its closing ";" except for the few that old pages write without one; an unknown one stays as
// written.
QString decodeEntities(QStringView text);
