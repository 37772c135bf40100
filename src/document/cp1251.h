#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1251, the Cyrillic Windows code page. The lower half is ASCII. Byte 0x98 has no character in
// the code page; it decodes to U+0098 and back, so that every byte survives a decode (a CP866 file read
// as Windows-1251 holds its "Ш" there, and OemToWin must still find it).

// The character of a byte.
QChar cp1251Char(uchar byte);
// The byte of a character, -1 when the code page lacks it.
int cp1251Byte(QChar c);

QString cp1251Decode(const QByteArray& bytes);
// Characters the code page lacks are written as "?", one per character (a surrogate pair is one).
QByteArray cp1251Encode(const QString& text);
