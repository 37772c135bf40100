#pragma once

#include "books/book.h"

#include <QByteArray>
#include <QSet>
#include <QString>

class ZipArchive;

// Books whose text is ciphered inside a container that itself opens: refused as locked rather than
// shown as what the ciphered bytes decode to, or reported as damaged.

// An Office document saved with a password: a compound file that holds the real one as its
// "EncryptedPackage" stream.
bool isPasswordProtectedOfficeFile(const QByteArray& bytes);

// The entries an EPUB's META-INF/encryption.xml lists as ciphered (copy protection), as entry names;
// fonts that are merely obfuscated are left out, since their text is no text of the book.
QSet<QString> cipheredEpubEntries(ZipArchive& archive, const BookLimits& limits);

// Whether an OpenDocument file's manifest gives its content.xml encryption data (saved with a password).
bool openDocumentContentCiphered(ZipArchive& archive, const BookLimits& limits);
