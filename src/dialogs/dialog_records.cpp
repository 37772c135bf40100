/*
 * Packs text into fixed-size NUL-padded buffers and reads it back; putChosenFile relies on
 * fillBuffer for both size checks.
 */
#include "dialogs/dialog_records.h"

#include <QFileInfo>

std::optional<QString> textUpToNul(const QString& buffer) {
    const qsizetype end = buffer.indexOf(QChar(u'\0'));
    if (end < 0)
        return std::nullopt;
    return buffer.left(end);
}

bool fillBuffer(QString& buffer, int size, const QString& text) {
    // Equality fails too, since the NUL needs a place: size 4096 takes at most 4095 characters.
    if (text.size() >= size)
        return false;
    buffer = text;
    buffer.append(QString(size - text.size(), QChar(u'\0')));
    return true;
}

bool putChosenFile(OpenFileRecord& record, const QString& path) {
    QString file;
    QString title;
    // Locals are filled first, so a title that fails cannot leave record.file already changed;
    // maxFileTitle 0 skips the title.
    if (!fillBuffer(file, record.maxFile, path) ||
        (record.maxFileTitle > 0 && !fillBuffer(title, record.maxFileTitle, QFileInfo(path).fileName()))) {
        record.tooLongPath = path;
        return false;
    }
    record.file = file;
    if (record.maxFileTitle > 0)
        record.fileTitle = title;
    return true;
}
