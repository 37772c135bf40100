/*
 * Walks the arguments once and keeps their order: options go to unknownOptions, the rest become
 * cleaned absolute paths in files. An argument after "--" counts as a file even when it begins
 * with "-".
 */
#include "mainwindow/command_line_files.h"

#include <QDir>
#include <QUrl>

CommandLineFiles parseCommandLineFiles(const QStringList& arguments, const QString& startFolder) {
    CommandLineFiles result;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-') && argument != QStringLiteral("-")) {
            result.unknownOptions.append(argument);
            continue;
        }
        if (argument.isEmpty())
            continue;
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            // A file of another machine is none of this one's.
            if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")))
                continue;
            path = url.toLocalFile();
        }
        // An absolute path ignores startFolder; from /srv/books, "../a.txt" becomes /srv/a.txt.
        result.files.append(QDir::cleanPath(QDir(startFolder).absoluteFilePath(path)));
    }
    return result;
}
