#include "reading/pronunciation_dictionary.h"

#include "core/runtime_error.h"
#include "document/cp1251.h"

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
    return Cp1251Decode(bytes);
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

// Which pairs of neighbouring characters (and which single characters) a text holds, hashed into a
// bit set: an entry whose word starts with a pair the text lacks cannot match, so it is skipped
// without a pass over the text. Collisions only cost a pass; they never skip a match.
class PairFilter {
public:
    explicit PairFilter(const QString& text) { rebuild(text); }

    void rebuild(const QString& text) {
        singles_.reset();
        pairs_.reset();
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            singles_.set(text.at(i).unicode());
            if (i + 1 < size)
                pairs_.set(hash(text.at(i).unicode(), text.at(i + 1).unicode()));
        }
    }

    bool mayContain(const QString& word) const {
        if (!singles_.test(word.at(0).unicode()))
            return false;
        return word.size() == 1 || pairs_.test(hash(word.at(0).unicode(), word.at(1).unicode()));
    }

private:
    static size_t hash(char16_t a, char16_t b) { return (size_t(a) * 40503u + b) & 0xFFFFu; }

    std::bitset<65536> singles_;
    std::bitset<65536> pairs_;
};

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

QString PronunciationDictionary::Apply(QString chunkText) const {
    const qsizetype count = qMin(DictWords.size(), DictReplacements.size());
    if (count == 0 || chunkText.isEmpty())
        return chunkText;
    // On the heap: two 8 KB bit sets.
    const auto filter = std::make_unique<PairFilter>(chunkText);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& word = DictWords.at(i);
        // An empty word would match between every two characters; it changes nothing.
        if (word.isEmpty() || !filter->mayContain(word))
            continue;
        if (!chunkText.contains(word))
            continue;
        chunkText.replace(word, DictReplacements.at(i));
        filter->rebuild(chunkText);
    }
    return chunkText;
}
