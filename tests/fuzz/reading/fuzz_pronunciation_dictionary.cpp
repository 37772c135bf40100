// The dictionary file on any bytes, and the dictionary applied to a chunk. The file loads, one entry a
// line, or fails with its own error naming the file and keeping the entries held before. Applied, the
// dictionary gives what replacing every entry's word in order gives (its quick test of which words can
// occur never skips one that does); and a dictionary whose entries feed each other cannot make a chunk
// grow without bound (the limits of the fuzzer's memory and time catch that).
//
// Input: the chunk (UTF-8), a zero byte, then the file. Without a zero byte all of it is the file, and
// the chunk is made of the file's own words.

#include "core/runtime_error.h"
#include "reading/pronunciation_dictionary.h"
#include "support/fuzzing.h"

#include <optional>

namespace {

// Every entry in order, plainly; nothing when the text grows beyond the limit on the way.
std::optional<QString> replacedInOrder(QString text, const PronunciationDictionary& dictionary,
                                       qsizetype limit) {
    for (qsizetype i = 0; i < dictionary.DictWords.size(); ++i) {
        if (dictionary.DictWords.at(i).isEmpty())
            continue;
        text.replace(dictionary.DictWords.at(i), dictionary.DictReplacements.at(i));
        if (text.size() > limit)
            return std::nullopt;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = bytesOf(data, size);
    const qsizetype zero = input.indexOf('\0');
    const QByteArray file = zero < 0 ? input : input.mid(zero + 1);
    const QString path = writeFuzzFile(QStringLiteral("glukdig.txt"), file);

    PronunciationDictionary dictionary;
    dictionary.DictWords = QStringList{QStringLiteral("прежнее")};
    dictionary.DictReplacements = QStringList{QStringLiteral("слово")};
    try {
        dictionary.Load(path);
    } catch (const RuntimeError& failure) {
        FUZZ_CHECK(failure.number() == RuntimeError::InvalidCall ||
                       failure.number() == RuntimeError::Overflow,
                   QString::number(failure.number()));
        FUZZ_CHECK(failure.description().contains(path), failure.description());
        FUZZ_CHECK(dictionary.DictWords == QStringList{QStringLiteral("прежнее")} &&
                       dictionary.DictReplacements == QStringList{QStringLiteral("слово")},
                   QStringLiteral("a failed load changed the entries"));
        return 0;
    }
    FUZZ_CHECK(!dictionary.DictWords.isEmpty() &&
                   dictionary.DictWords.size() == dictionary.DictReplacements.size() &&
                   dictionary.DictWords.size() <= PronunciationDictionary::MaxLines,
               QString::number(dictionary.DictWords.size()));
    for (qsizetype i = 0; i < dictionary.DictWords.size(); ++i) {
        const QString& word = dictionary.DictWords.at(i);
        const QString& replacement = dictionary.DictReplacements.at(i);
        FUZZ_CHECK(!word.contains(u'=') && !word.contains(u'\r') && !word.contains(u'\n'), visible(word));
        FUZZ_CHECK(!replacement.contains(u'\r') && !replacement.contains(u'\n'), visible(replacement));
    }

    const QString chunk = zero >= 0 ? QString::fromUtf8(input.first(zero))
                                    : dictionary.DictWords.join(u' ') + QStringLiteral(" мама мыла раму, ") +
                                          dictionary.DictReplacements.join(u' ');
    const QString applied = dictionary.apply(chunk);
    // Where the plain replacements stay within twice the chunk, no bound of the program's comes into
    // play: both must agree.
    if (const std::optional<QString> expected = replacedInOrder(chunk, dictionary, 2 * chunk.size()))
        FUZZ_CHECK(applied == *expected, visible(chunk) + QStringLiteral("\n") + visible(applied) +
                                             QStringLiteral("\n") + visible(*expected));
    return 0;
}
