#include "reading/pronunciation_dictionary.h"

#include "core/runtime_error.h"
#include "document/cp1251.h"
#include "reading/spoken_text_map.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <bitset>
#include <memory>

namespace {

QString decode(const QByteArray& bytes) {
    // The default flags drop a leading byte order mark, which would otherwise become part of the first
    // word.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return cp1251Decode(bytes);
}

// Lines ended by CR LF, LF or CR; a terminator at the very end makes no extra line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

[[noreturn]] void fail(int number, const QString& description) {
    throw RuntimeError(number, description);
}

// Which single characters, pairs and triples of neighbouring characters a text holds, the pairs and
// triples hashed into bit sets: an entry whose word starts with something the text lacks cannot match,
// so it is skipped without a pass over the text. A collision only costs a pass; it never skips a match.
// (Pairs alone let through about one entry in four: a sentence holds a quarter of all letter pairs.)
class StartFilter {
public:
    explicit StartFilter(const QString& text) { rebuild(text); }

    void rebuild(const QString& text) {
        singles_.reset();
        pairs_.reset();
        triples_.reset();
        const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            singles_.set(c[i]);
            if (i + 1 < size)
                pairs_.set(hash(c[i], c[i + 1], 0));
            if (i + 2 < size)
                triples_.set(hash(c[i], c[i + 1], c[i + 2]));
        }
    }

    bool mayContain(const QString& word) const {
        const char16_t* c = reinterpret_cast<const char16_t*>(word.constData());
        if (!singles_.test(c[0]))
            return false;
        if (word.size() == 1)
            return true;
        if (word.size() == 2)
            return pairs_.test(hash(c[0], c[1], 0));
        return triples_.test(hash(c[0], c[1], c[2]));
    }

private:
    static size_t hash(char16_t a, char16_t b, char16_t c) {
        return ((a * 0x9E3779B1u) ^ (b * 0x85EBCA77u) ^ (c * 0xC2B2AE3Du)) >> 16;
    }

    std::bitset<65536> singles_;
    std::bitset<65536> pairs_;
    std::bitset<65536> triples_;
};

// Occurrences of word in text, counted as replace() takes them: left to right, without overlap.
qsizetype countMatches(const QString& text, const QString& word) {
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        ++count;
    return count;
}

// text.replace(word, replacement) cut at limit characters, without ever building more than that;
// true when it was cut.
bool replaceWithin(QString& text, const QString& word, const QString& replacement, qsizetype limit) {
    const qsizetype growth = replacement.size() - word.size();
    if (growth <= 0 || text.size() + countMatches(text, word) * growth <= limit) {
        text.replace(word, replacement);
        return false;
    }
    QString result;
    result.reserve(limit);
    qsizetype from = 0;
    while (result.size() < limit) {
        const qsizetype at = text.indexOf(word, from);
        const qsizetype end = at < 0 ? text.size() : at;
        result += QStringView(text).mid(from, end - from);
        if (at < 0)
            break;
        result += replacement;
        from = at + word.size();
    }
    result.truncate(limit);
    // Half a surrogate pair would reach the engine as a broken character.
    if (!result.isEmpty() && result.back().isHighSurrogate())
        result.chop(1);
    text = std::move(result);
    return true;
}

// replaceWithin that also tells the map what it did: builds the text from the places it finds.
bool replaceWithinMapped(QString& text, const QString& word, const QString& replacement, qsizetype limit,
                         SpokenTextMap& map) {
    std::vector<SpokenTextMap::Edit> edits;
    QString result;
    qsizetype from = 0;
    qsizetype at = text.indexOf(word);
    for (; at >= 0 && result.size() < limit; at = text.indexOf(word, from)) {
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        edits.push_back({at, word.size(), replacement.size()});
        from = at + word.size();
    }
    // Stopped at the limit with a place still ahead: the whole would be longer than what was built.
    const bool complete = at < 0;
    if (complete)
        result += QStringView(text).mid(from);
    map.apply(edits);
    if (complete && result.size() <= limit) {
        text = std::move(result);
        return false;
    }
    qsizetype cutAt = std::min(limit, result.size());
    // Half a surrogate pair would reach the engine as a broken character.
    if (cutAt > 0 && result.at(cutAt - 1).isHighSurrogate())
        --cutAt;
    map.apply({cutAt, map.length() - cutAt, 0});
    result.truncate(cutAt);
    text = std::move(result);
    return true;
}

} // namespace

void PronunciationDictionary::Load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        fail(RuntimeError::FileNotFound, QStringLiteral("Словарь %1 не найден").arg(path));
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        fail(RuntimeError::PathFileAccess, QStringLiteral("Словарь %1 не читается").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(RuntimeError::PathFileAccess, QStringLiteral("Словарь %1 не читается").arg(path));
    file.close();

    const QStringList lines = splitLines(decode(bytes));
    if (lines.isEmpty())
        fail(RuntimeError::InvalidCall, QStringLiteral("Словарь %1 пуст").arg(path));
    if (lines.size() > MaxLines)
        fail(RuntimeError::Overflow, QStringLiteral("Словарь %1: больше %2 строк").arg(path).arg(MaxLines));

    QStringList words;
    QStringList replacements;
    words.reserve(lines.size());
    replacements.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            fail(RuntimeError::InvalidCall,
                 QStringLiteral("Словарь %1, строка %2: нет знака \"=\"").arg(path).arg(i + 1));
        words.append(line.left(equals).toLower());
        replacements.append(line.mid(equals + 1).toLower());
    }
    DictWords = words;
    DictReplacements = replacements;
}

QString PronunciationDictionary::apply(QString chunkText, bool* cutAtLimit, SpokenTextMap* map) const {
    if (cutAtLimit)
        *cutAtLimit = false;
    const qsizetype count = qMin(DictWords.size(), DictReplacements.size());
    if (count == 0 || chunkText.isEmpty())
        return chunkText;
    const qsizetype limit = lengthLimit(chunkText.size());
    // On the heap: three 8 KB bit sets.
    const auto filter = std::make_unique<StartFilter>(chunkText);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& word = DictWords.at(i);
        // An empty word would match between every two characters; it changes nothing.
        if (word.isEmpty() || !filter->mayContain(word))
            continue;
        if (!chunkText.contains(word))
            continue;
        const bool cut = map ? replaceWithinMapped(chunkText, word, DictReplacements.at(i), limit, *map)
                             : replaceWithin(chunkText, word, DictReplacements.at(i), limit);
        if (cut && cutAtLimit)
            *cutAtLimit = true;
        filter->rebuild(chunkText);
    }
    return chunkText;
}
