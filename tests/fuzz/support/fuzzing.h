#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: a failed check aborts (libFuzzer keeps the input as a crash), files
// for the parsers that read files, and the Qt application some of them need.

[[noreturn]] void fuzzFail(const char* file, int line, const char* condition, const QString& detail);

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            fuzzFail(__FILE__, __LINE__, #condition, detail);                                                \
    } while (false)

// Text with every character outside printable ASCII as \uXXXX, short enough for a report.
QString visible(const QString& text);

// A folder of this process that lives until it ends (on /dev/shm when there is one: targets write a
// file per input).
QString fuzzFolder();
// Writes the bytes to a file of that folder and gives its path.
QString writeFuzzFile(const QString& name, const QByteArray& bytes);

// The application object, made once: a QApplication on the offscreen platform when widgets are needed,
// else a QCoreApplication. Settings of every format go to a folder of fuzzFolder().
void startQt(int* argc, char*** argv, bool widgets);

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
