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

// UTF-8 when the bytes read as a UTF-8 text (see DecodeUtf8Text); else Windows-1251, the code page of the
// files the program is made for.
QString decodeFile(const QByteArray& bytes, bool* utf8,
                   const std::function<QString(const QByteArray&)>& decodeSingleByte) {
    std::optional<QString> text = DecodeUtf8Text(bytes);
    *utf8 = text.has_value();
    if (text)
        return *std::move(text);
    return decodeSingleByte ? decodeSingleByte(bytes) : Cp1251Decode(bytes);
}

} // namespace

TextFile ReadTextFile(const QString& path, int fileType,
                      const std::function<QString(const QByteArray&)>& decodeSingleByte) {
    requirePlainText(fileType);
    TextFile file;
    const FileBytes bytes = ReadRegularFile(path, MaxTextFileSize);
    file.text = decodeFile(bytes.bytes(), &file.utf8, decodeSingleByte);
    return file;
}

void LoadTextFile(TextView& view, const QString& path, int fileType) {
    const TextFile file = ReadTextFile(path, fileType);
    view.setLoadedText(file.text, file.utf8);
}

void SaveTextFile(const TextView& view, const QString& path, int fileType) {
    requirePlainText(fileType);
    WriteFileSafely(path, Cp1251Encode(view.Text()));
}

void SaveTextFileUtf8(const TextView& view, const QString& path) {
    WriteFileSafely(path, view.Text().toUtf8());
}
