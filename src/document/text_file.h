#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TextView;

// The view's plain text files (file type 1; another type raises RuntimeError 5).
//
// ReadTextFile reads and decodes: a file that cannot be read raises a RuntimeError (53 missing; 75 not a
// regular file, unreadable or larger than MaxTextFileSize; see ReadRegularFile). The file is read as
// UTF-8 when its bytes are a UTF-8 text (see DecodeUtf8Text), else by decodeSingleByte when one is given,
// else as Windows-1251.
struct TextFile {
    QString text;
    bool utf8 = false;
};
TextFile ReadTextFile(const QString& path, int fileType = 1,
                      const std::function<QString(const QByteArray&)>& decodeSingleByte = {});
// Files larger than this are refused.
constexpr qint64 MaxTextFileSize = 256 * 1024 * 1024;

// ReadTextFile, then the text replaces the view's content (TextView::setLoadedText); a failed read
// leaves the view as it was.
void LoadTextFile(TextView& view, const QString& path, int fileType = 1);
// Write the view's whole content through WriteFileSafely: a failed write (RuntimeError 75) leaves the
// old file as it was, and a new file is the user's alone. SaveTextFile writes Windows-1251 ("?" for the
// characters it lacks), SaveTextFileUtf8 UTF-8.
void SaveTextFile(const TextView& view, const QString& path, int fileType = 1);
void SaveTextFileUtf8(const TextView& view, const QString& path);
