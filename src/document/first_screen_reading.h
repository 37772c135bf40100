#pragma once

#include "document/background_load.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The code-page tag of a text in a one-byte code page, told from its first bytes: "DOS" when its first
// 200 characters, read as Windows-1251 with their line breaks as the view reads them, say so, else "WIN".
QString singleByteCodePage(QByteArrayView bytes);

// Whether a file's first screen is read ahead of it: a plain text file's name (".txt", ".text"); another
// name may be a book's, which its reader makes a text of.
bool readsFirstScreenAhead(const QString& path);

// The bytes of a plain text file around the stored caret, read and decoded ahead of the whole file: the
// start of the file for its code page (UTF-8 when its first 64 K are, else as the whole file's first
// 200 characters tell), the caret's byte found by walking the bytes up to it (CaretBytePlace), and the
// piece around it decoded as the whole will be. Nothing when anything is doubtful (not a regular file, a
// book's name, bytes that may read otherwise in the whole file): the whole file's reading says then.
// The whole file decides in the end (BackgroundLoad compares the two). Any thread.
std::optional<BackgroundLoad::Piece> readFirstScreenPiece(const QString& path,
                                                          const BackgroundLoad::CaretPlace& place);
