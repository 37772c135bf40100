#pragma once

#include <QString>
#include <QVariant>

// The program's text and number conversions, used wherever stored or typed text
// becomes a number or a boolean and back.
//
// Text to number: spaces around the number, an optional sign, a decimal fraction and an exponent are
// allowed ("  -1.5e2 "). The decimal separator is always "." whatever the locale, so that what one
// machine stores another reads the same. Integer targets round half to even (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). A value outside the target's range throws RuntimeError 6 (overflow); an empty text or
// one that is no number throws RuntimeError 13 (type mismatch).

// Any number the grammar above allows, as a double (the common parser of the others).
double CDbl(const QString& text);
// 16-bit integer, -32768 to 32767.
qint16 CInt(const QString& text);
// 32-bit integer.
qint32 CLng(const QString& text);
// Single precision; rounds to the nearest float, overflow beyond its range.
float CSng(const QString& text);

// "True" / "False" in any case, or a number (0 is false, anything else true); spaces around allowed.
// Anything else throws RuntimeError 13.
bool CBool(const QString& text);
// A bool as it is, a number by the test above, a string as CBool(QString); anything else throws 13.
bool CBool(const QVariant& value);

// Plain decimal digits with "-" when negative ("5745", "-12").
QString Str(qint32 value);
// A whole value as plain digits; one with a fraction with "." and at most seven significant digits
// ("1234.5", "0.1"). Very small or large fractional values come out in exponent form ("1E-05"), which
// the conversions above read back.
QString singleToText(float value);
