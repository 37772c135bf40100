/*
 * Makes test texts and puts them on disk. The text comes from a fixed word list picked by a small
 * generator with a constant seed, so adding, removing or reordering a call to next() changes
 * everything after it. Encoding inverts the program's own CP866 decoding table.
 */
#include "support/russian_text.h"

#include "document/cp866.h"

#include <QFile>
#include <QHash>
#include <iterator>

namespace {

const char* const Words[] = {
    "вечером", "над",      "рекой",   "поднимался", "туман",    "старый", "мельник", "сидел", "у",
    "окна",    "и",        "слушал",  "воду",       "дети",     "бежали", "домой",   "по",    "мокрой",
    "траве",   "где-то",   "далеко",  "лаяла",      "собака",   "она",    "открыла", "книгу", "на",
    "той",     "странице", "которую", "оставила",   "вчера",    "ветер",  "шумел",   "в",     "соснах",
    "он",      "не",       "знал",    "что",        "ответить", "ещё",    "долго",   "потом", "сказал",
    "тихо",    "можно",    "мне",     "пойти",      "с",        "вами",   "дорога",  "шла",   "лесом",
};

} // namespace

QString russianText(qint64 size) {
    QString text;
    text.reserve(size + 128);
    QString line;
    quint32 state = 12345;
    const auto next = [&state](quint32 bound) {
        state = state * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after short cycles.
        return (state >> 16) % bound;
    };
    while (text.size() < size) {
        const int count = 6 + int(next(9));
        for (int i = 0; i < count; ++i) {
            QString word = QString::fromUtf8(Words[next(std::size(Words))]);
            if (i == 0)
                word[0] = word[0].toUpper();
            if (i == count - 1)
                word += next(5) == 0 ? QStringLiteral("?") : QStringLiteral(".");
            else if (next(7) == 0)
                word += QLatin1Char(',');
            // The 1 is the joining space: a line of 63 takes a word of 6 (70 in all), while one of
            // 7 starts a new line.
            if (line.size() + 1 + word.size() > 70) {
                text += line + QStringLiteral("\r\n");
                line.clear();
            }
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += word;
        }
    }
    // Only finished lines reach text, and the last may run past size; the cut can fall inside a
    // word or between CR and LF.
    return text.left(size);
}

QByteArray cp866Encode(const QString& text) {
    QHash<QChar, char> bytes;
    // Decoding all 256 bytes gives the reverse map, so encoding can't drift from cp866Char.
    for (int byte = 0; byte < 256; ++byte)
        bytes.insert(cp866Char(uchar(byte)), char(byte));
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(bytes.value(c, '?'));
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing empties an existing file; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
