/*
 * Carries text between files and the view. Reading takes the bytes through readRegularFile under a
 * size limit and tries UTF-8 before a one-byte code page; saving encodes the view's whole text and
 * passes it to writeFileSafely. The encoding saved is the caller's choice between the two save
 * functions.
 */
#include "document/text_file.h"

#include "core/runtime_error.h"
#include "core/safe_write.h"
#include "document/code_page_detection.h"
#include "document/cp1251.h"
#include "document/regular_file_reading.h"
#include "document/text_view.h"

#include <optional>
#include <utility>

namespace {

void requirePlainText(int fileType) {
    if (fileType != 1)
        throw RuntimeError(RuntimeError::InvalidCall,
                           QStringLiteral("Недопустимый вызов процедуры: тип файла %1").arg(fileType));
}

// UTF-8 when the bytes read as a UTF-8 text (see decodeUtf8Text); else Windows-1251, the code page of the
// files the program is made for.
QString decodeFile(const QByteArray& bytes, bool* utf8,
                   const std::function<QString(const QByteArray&)>& decodeSingleByte) {
    std::optional<QString> text = decodeUtf8Text(bytes);
    *utf8 = text.has_value();
    if (text)
        return *std::move(text);
    return decodeSingleByte ? decodeSingleByte(bytes) : cp1251Decode(bytes);
}

} // namespace

TextFile readTextFile(const QString& path, int fileType,
                      const std::function<QString(const QByteArray&)>& decodeSingleByte) {
    requirePlainText(fileType);
    TextFile file;
    // Must outlive the decoding below: bytes() borrows this memory without copying it.
    const FileBytes bytes = readRegularFile(path, MaxTextFileSize);
    file.text = decodeFile(bytes.bytes(), &file.utf8, decodeSingleByte);
    return file;
}

void loadTextFile(TextView& view, const QString& path, int fileType) {
    // Reading and decoding finish before the view is touched, so a file that cannot be read leaves
    // the view's text as it was.
    const TextFile file = readTextFile(path, fileType);
    view.setLoadedText(file.text, file.utf8);
}

void saveTextFile(const TextView& view, const QString& path, int fileType) {
    requirePlainText(fileType);
    writeFileSafely(path, cp1251Encode(view.Text()));
}

void saveTextFileUtf8(const TextView& view, const QString& path) {
    writeFileSafely(path, view.Text().toUtf8());
}
