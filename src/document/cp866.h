#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// CP866, the Cyrillic DOS code page. The lower half is ASCII; the box-drawing and other signs of the
// upper half decode to their real Unicode characters.

QChar cp866Char(uchar byte);
QString cp866Decode(const QByteArray& bytes);

// Text that was read as Windows-1251 but holds CP866 bytes, turned into the text those bytes mean. Each
// character is taken as its Windows-1251 byte and read as CP866; the result has the input's length,
// character for character. A CP866 character that Windows-1251 lacks (box drawing and a few signs) comes
// out as its real Unicode character; a character without a Windows-1251 byte stays as it is.
QString OemToWin(const QString& text);
