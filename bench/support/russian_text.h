#pragma once

#include <QByteArray>
#include <QString>

// A Russian prose text of the given number of characters: sentences of six to fourteen words,
// capitalised, wrapped into CR LF lines of at most 70 characters. The same text every time.
QString russianText(qint64 size);

// The text in CP866 ("?" for what the code page lacks).
QByteArray cp866Encode(const QString& text);

// Writes the bytes to path; false when that failed.
bool writeBytes(const QString& path, const QByteArray& bytes);
