/*
 * Settles help, version and unknown options with plain C output and Qt's string types, so no
 * application object is needed. runCommandLineUsage first looks for the informative options, then
 * leaves an export's line alone, and only then checks the window's options with
 * parseCommandLineFiles.
 */
#include "mainwindow/command_line_usage.h"

#include "export/command_line.h"
#include "mainwindow/command_line_files.h"

#include <QDir>
#include <QStringList>
#include <cstdio>

#ifndef VOCALIBRUM_VERSION
#define VOCALIBRUM_VERSION "2.0"
#endif

const char* commandLineUsageText() {
    // Static, so the pointer handed out stays valid after the return; the text is built and
    // converted to the local encoding at the first call.
    static const QByteArray text =
        (QStringLiteral("Использование:\n"
                        "  vocalibrum [ФАЙЛ ...]\n") +
         ExportCommandLine::synopsisText() +
         QStringLiteral("  vocalibrum --help | --version\n"
                        "\n"
                        "Без --export программа открывает окно и в нём ФАЙЛ, с места, где остановилось его\n"
                        "чтение. Если окно программы уже открыто, файлы открываются в нём.\n"
                        "\n") +
         ExportCommandLine::optionsText() +
         QStringLiteral("\n"
                        "  -h, --help                эта справка\n"
                        "      --version             версия программы\n"
                        "\n") +
         ExportCommandLine::notesText())
            .toLocal8Bit();
    return text.constData();
}

std::optional<int> runCommandLineUsage(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // This pass runs before the check for unknown options, so "--bad --help" prints the help and
    // returns 0, while in "-- --help" the second word is a file name.
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--"))
            break;
        if (argument == QStringLiteral("--version")) {
            std::fputs("Vocalibrum " VOCALIBRUM_VERSION "\n", stdout);
            return 0;
        }
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            std::fputs(commandLineUsageText(), stdout);
            return 0;
        }
    }
    // The export judges its own options.
    if (ExportCommandLine::requested(argc, argv))
        return std::nullopt;
    // Only unknownOptions is used here, so the folder given does not affect the result.
    const CommandLineFiles line = parseCommandLineFiles(arguments, QDir::currentPath());
    if (!line.unknownOptions.isEmpty()) {
        std::fprintf(stderr, "vocalibrum: Неизвестный параметр «%s» (см. vocalibrum --help).\n",
                     line.unknownOptions.constFirst().toLocal8Bit().constData());
        return ExportCommandLine::BadArguments;
    }
    return std::nullopt;
}
