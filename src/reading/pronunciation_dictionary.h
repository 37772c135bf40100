#pragma once

#include <QString>
#include <QStringList>

class SpokenTextMap;

// The pronunciation dictionary: which written forms the voice receives in place of others. Loaded once
// at startup from "glukdig.txt", applied to every chunk as its last transformation.
class PronunciationDictionary {
public:
    static constexpr int MaxLines = 32767;
    // What the entries may make of a chunk: entries that feed each other ("а=аа" again and again) would
    // otherwise double it at every line. Eight times its length leaves room for spelling out numbers
    // and signs ("5" as "пять ", "%" as " процентов"); the constant, for short chunks.
    static constexpr qsizetype GrowthFactor = 8;
    static constexpr qsizetype GrowthAllowance = 256;
    static qsizetype lengthLimit(qsizetype chunkLength) {
        return chunkLength * GrowthFactor + GrowthAllowance;
    }

    // Entry i's word and replacement, both lower-cased, in the file's line order.
    QStringList DictWords;
    QStringList DictReplacements;

    // Reads the file: one entry per line, split at the first "=", nothing trimmed. UTF-8 when its bytes
    // are valid UTF-8 (a leading byte order mark is dropped), else Windows-1251; CR LF, LF or CR line
    // ends, the last line's terminator optional. Throws RuntimeError naming the file (and the line) when
    // the file is missing (53), unreadable (75), empty (5), holds a line without "=" or an empty line
    // (5) or more than 32767 lines (6). On failure the entries held before are kept.
    void Load(const QString& path);

    // Each entry in order replaces every occurrence of its word, left to right without overlap and
    // without looking into the text it inserted; a later entry sees what earlier ones produced. Plain
    // substrings, no word boundaries; an empty word changes nothing. The text never grows beyond
    // lengthLimit of the chunk's length: it is cut there, and cutAtLimit (when given) tells so. map, when
    // given, follows every replacement (it describes chunkText as it comes in).
    QString apply(QString chunkText, bool* cutAtLimit = nullptr, SpokenTextMap* map = nullptr) const;
};
