#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TextView;

// The view's plain text files (file type 1; another type raises RuntimeError 5).
//
// readTextFile reads and decodes: a file that cannot be read raises a RuntimeError (53 missing; 75 not a
// regular file, unreadable or larger than MaxTextFileSize; see readRegularFile). The file is read as
// UTF-8 when its bytes are a UTF-8 text (see decodeUtf8Text), else by decodeSingleByte when one is given,
// else as Windows-1251.
struct TextFile {
    QString text;
    bool utf8 = false;
};
TextFile readTextFile(const QString& path, int fileType = 1,
                      const std::function<QString(const QByteArray&)>& decodeSingleByte = {});
// Files larger than this are refused.
constexpr qint64 MaxTextFileSize = 256 * 1024 * 1024;

// readTextFile, then the text replaces the view's content (TextView::setLoadedText); a failed read
// leaves the view as it was.
void loadTextFile(TextView& view, const QString& path, int fileType = 1);
// Write the view's whole content through writeFileSafely: a failed write (RuntimeError 75) leaves the
// old file as it was, and a new file is the user's alone. saveTextFile writes Windows-1251 ("?" for the
// characters it lacks), saveTextFileUtf8 UTF-8.
void saveTextFile(const TextView& view, const QString& path, int fileType = 1);
void saveTextFileUtf8(const TextView& view, const QString& path);
