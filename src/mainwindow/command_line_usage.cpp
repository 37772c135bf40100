#include "mainwindow/command_line_usage.h"

#include <cstdio>

#ifndef VOCALIBRUM_VERSION
#define VOCALIBRUM_VERSION "2.0"
#endif

std::optional<int> RunCommandLineUsage(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QStringLiteral("--"))
            break;
        if (argument == QStringLiteral("--version")) {
            std::fputs("Vocalibrum " VOCALIBRUM_VERSION "\n", stdout);
            return 0;
        }
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            std::fputs(
                QStringLiteral("Использование:\n"
                               "  vocalibrum [ФАЙЛ ...]   окно программы; ФАЙЛ открывается с места, где "
                               "остановилось чтение\n"
                               "  vocalibrum --help       эта справка\n"
                               "  vocalibrum --version    версия\n"
                               "\n"
                               "Если окно программы уже открыто, файлы открываются в нём.\n")
                    .toLocal8Bit()
                    .constData(),
                stdout);
            return 0;
        }
    }
    return std::nullopt;
}
