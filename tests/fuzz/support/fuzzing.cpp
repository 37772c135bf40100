/*
 * Ends the process on a failed check, makes text readable for reports, and gives the targets one
 * temporary folder and one Qt application. The folder is made on first request, so writeFuzzFile
 * and startQt may be called in either order. A folder or file that cannot be made aborts too, so a
 * target never goes on with missing input.
 */
#include "support/fuzzing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

void fuzzFail(const char* file, int line, const char* condition, const QString& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QString visible(const QString& text) {
    QString shown;
    for (const QChar c : text.left(400)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > 400)
        shown += QStringLiteral("... (%1 characters)").arg(text.size());
    return shown;
}

QString fuzzFolder() {
    // Removed by the static's destructor at a normal exit; abort skips that, so the folder stays
    // after a failed check.
    static const auto folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto dir = QDir(shm).exists()
                       ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/vocalibrum-fuzz-XXXXXX"))
                       : std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            std::abort();
        }
        return dir;
    }();
    return folder->path();
}

QString writeFuzzFile(const QString& name, const QByteArray& bytes) {
    const QString path = fuzzFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void startQt(int* argc, char*** argv, bool widgets) {
    // The application keeps a reference to its argument count, so the count must outlive this
    // call.
    static int count = 1;
    count = *argc;
    // Settings never touch the real configuration: the default paths are taken from here on first use.
    const QString config = fuzzFolder() + QStringLiteral("/config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    if (widgets) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(count, *argv);
    } else {
        new QCoreApplication(count, *argv);
    }
}
