#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Text in the encoding a book declares. Windows-1251 and CP866 go through the program's own tables;
// UTF-8, UTF-16 and every other name Qt's converters know through those.
std::optional<QString> decodeNamed(QByteArrayView bytes, QByteArrayView encodingName);

// Text that declares nothing: UTF-8 when it is valid UTF-8, else Windows-1251.
QString decodeUndeclared(QByteArrayView bytes);

// An XML document: a byte order mark, or the shape of "<?" in UTF-16, or the encoding its prolog
// names; UTF-8 when it names none. A name nobody knows is passed over as if absent.
QString decodeXmlDocument(QByteArrayView bytes);
// An XML document as QXmlStreamReader is to read it, so that it reads what decodeXmlDocument would:
// UTF-8 (declared or not) and documents with a byte order mark as they are; any other encoding decoded
// here and handed on as UTF-8 without the declaration that would name the old one.
QByteArray xmlForReader(const QByteArray& bytes);
// The encoding named by an XML prolog at the start of bytes (empty without one).
QByteArray xmlDeclaredEncoding(QByteArrayView bytes);

// An HTML page: a byte order mark, else the charset of a <meta> near the start, else an XML prolog's
// encoding, else as text that declares nothing.
QString decodeHtmlDocument(QByteArrayView bytes);
// The charset a <meta> element names within the first bytes (empty without one).
QByteArray htmlDeclaredCharset(QByteArrayView bytes);
