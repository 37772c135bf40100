/*
 * Builds a repeatable dictionary by walking the entry indexes in order, taking at even steps the
 * next word of the text and elsewhere a random word from a fixed seed.
 */
#include "support/full_dictionary.h"

#include "reading/pronunciation_dictionary.h"

#include <QRandomGenerator>
#include <QRegularExpression>

void fillFullDictionary(PronunciationDictionary& dictionary, const QString& text) {
    QRandomGenerator random(1251);
    QStringList textWords =
        text.toLower().split(QRegularExpression(QStringLiteral("[^а-яё-]+")), Qt::SkipEmptyParts);
    textWords.removeDuplicates();
    // With 100 distinct words and 32767 entries the step is 327, so they land at 0, 327, 654 and
    // on; qMax keeps an empty text from dividing by zero.
    const int spacing = PronunciationDictionary::MaxLines / int(qMax<qsizetype>(1, textWords.size()));
    dictionary.DictWords.clear();
    dictionary.DictReplacements.clear();
    for (int i = 0; i < PronunciationDictionary::MaxLines; ++i) {
        QString word;
        if (i % spacing == 0 && i / spacing < textWords.size()) {
            word = textWords.at(i / spacing);
        } else {
            const int length = 4 + random.bounded(9);
            for (int k = 0; k < length; ++k)
                word += QChar(u'а' + random.bounded(32));
        }
        dictionary.DictWords.append(word);
        dictionary.DictReplacements.append(word + QStringLiteral("ъ"));
    }
}
