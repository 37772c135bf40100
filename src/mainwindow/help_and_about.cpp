/*
 * Builds the help path and the about text and shows them through the starter and message box
 * passed in. A help failure is reported in one of two ways: an exception during the call gives a
 * critical message, while a reason that comes through the callback gives a warning.
 */
#include "mainwindow/help_and_about.h"

#include "core/runtime_error.h"
#include "platform/message_box.h"
#include "platform/program_starter.h"

#include <QDir>
#include <QFileInfo>

QString helpFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("vocalibrum.html"));
}

void showHelp(ProgramStarter& starter, MessageBox& messageBox, const QString& programFolder,
              QObject* window) {
    const QString path = helpFilePath(programFolder);
    // Only RuntimeError becomes a message here; another exception goes on to the caller.
    try {
        // A viewer handed a missing file may say nothing at all, so the program says it.
        if (!QFileInfo(path).isFile())
            throw RuntimeError(RuntimeError::FileNotFound,
                               QStringLiteral("Файл справки не найден: %1").arg(path));
        // The callback can run after showHelp has returned, so messageBox, held by reference, must
        // outlive it.
        starter.openDocument(path, window, [&messageBox](const QString& reason) {
            messageBox.show(QStringLiteral("Справку не удалось показать. ") + reason,
                            QStringLiteral("Vocalibrum"), MessageBox::Warning);
        });
    } catch (const RuntimeError& error) {
        messageBox.show(error.message(), QStringLiteral("Vocalibrum"), MessageBox::Critical);
    }
}

QString aboutText() {
    return QStringList{
        QStringLiteral("Vocalibrum v2.0"),         QStringLiteral("2025-2026"),
        QStringLiteral("Команда Vocalibrum"),      QStringLiteral("team@vocalibrum.example"),
        QStringLiteral("help@vocalibrum.example"), QStringLiteral("https://vocalibrum.example"),
    }
        .join(QStringLiteral("\r\n"));
}

QString aboutTitle() {
    return QStringLiteral("                About Vocalibrum");
}

void showAbout(MessageBox& messageBox) {
    messageBox.show(aboutText(), aboutTitle(), MessageBox::Information);
}
