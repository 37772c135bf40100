/*
 * Computes the remaining time of an export and words its counters for the user. The functions keep
 * no state and work from the values passed in, so they can be called at whatever stage the export
 * is. duration and number do the basic formatting, and the others put their results into whole
 * sentences.
 */
#include "export/export_progress.h"

#include <QDir>
#include <cmath>

qint64 ExportProgress::remainingMs() const {
    if (charactersDone <= 0 || elapsedMs <= 0)
        return -1;
    // Assumes the pace so far continues: 2000 of 10000 characters in 10000 ms leave 10000 * 8000 /
    // 2000 = 40000 ms. Zero characters done would divide by zero, hence the check above.
    return qint64(double(elapsedMs) * double(charactersTotal - charactersDone) / double(charactersDone));
}

namespace ExportTexts {

QString duration(qint64 milliseconds) {
    // Negative times count as 0 and fractions of a second are cut off. 3723000 ms is 3723 s, or
    // "1:02:03"; 123000 ms is "2:03", as minutes are padded only after an hour figure.
    const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                           : QString::number(seconds / 60))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString number(qint64 value) {
    QString digits = QString::number(value);
    // Goes from right to left, so an insertion doesn't shift the positions still to come. The
    // bound of 1 for negative values keeps a space from landing right after the minus: "-123456"
    // is split only before "456". The no-break space keeps the number on one line.
    for (qsizetype i = digits.size() - 3; i > (value < 0 ? 1 : 0); i -= 3)
        digits.insert(i, QChar(0x00A0));
    return digits;
}

QString done(const ExportProgress& progress) {
    // Rounded down, so 99.9 % reads as 99 and 100 appears only when all characters are done.
    const int percent = int(std::floor(progress.fraction() * 100.0));
    return QStringLiteral("Готово %1 % (%2 из %3 знаков)")
        .arg(percent)
        .arg(number(progress.charactersDone), number(progress.charactersTotal));
}

QString times(const ExportProgress& progress) {
    const qint64 remaining = progress.remainingMs();
    return QStringLiteral("Прошло %1, осталось %2")
        .arg(duration(progress.elapsedMs), remaining < 0 ? QStringLiteral("—") : duration(remaining));
}

QString speed(const ExportProgress& progress) {
    const double speed = progress.speed();
    // One decimal below 10, none from there on: 3.27 gives "3.3", 12.6 gives "13".
    const QString value = speed >= 10 ? QString::number(qRound(speed)) : QString::number(speed, 'f', 1);
    return QStringLiteral("Скорость: %1× быстрее реального времени").arg(value);
}

QString audio(const ExportProgress& progress) {
    return QStringLiteral("Записано %1 речи").arg(duration(qint64(progress.audioSeconds() * 1000.0)));
}

QString summary(const ExportSummary& summary) {
    QStringList lines;
    switch (summary.status) {
    case ExportSummary::Status::Completed: {
        lines << QStringLiteral("Сохранено %1 речи за %2.")
                     .arg(duration(qint64(summary.progress.audioSeconds() * 1000.0)),
                          duration(summary.progress.elapsedMs));
        for (const QString& file : summary.files)
            lines << QDir::toNativeSeparators(file);
        break;
    }
    case ExportSummary::Status::Cancelled:
        lines << QStringLiteral("Сохранение отменено, файл не записан.")
              << QStringLiteral(
                     "Готовые фрагменты сохранены: повторное сохранение в тот же файл продолжится с места "
                     "остановки.");
        break;
    case ExportSummary::Status::Failed:
        lines << summary.error;
        break;
    }
    if (summary.status == ExportSummary::Status::Completed && summary.progress.chunksFromCache > 0)
        lines << QStringLiteral("Продолжено с места остановки: %1 фрагментов взято из кэша.")
                     .arg(summary.progress.chunksFromCache);
    // Index and offset are 0-based and shown from 1. The excerpt is filled in last, because a "%1"
    // inside the text would otherwise be taken as a place for a later arg.
    for (const UnspokenChunk& chunk : summary.unspoken)
        lines << QStringLiteral("Не удалось озвучить фрагмент %1 (знак %2): «%3»")
                     .arg(chunk.index + 1)
                     .arg(chunk.offset + 1)
                     .arg(chunk.excerpt);
    if (summary.dictionaryCut)
        lines << QStringLiteral(
            "Словарь произношения слишком удлинял некоторые фрагменты (его замены порождают "
            "друг друга): они сказаны лишь до предела длины. Проверьте файл glukdig.txt.");
    if (summary.cacheUnavailable)
        lines << QStringLiteral(
            "Кэш фрагментов недоступен: прерванное сохранение пришлось бы начинать заново.");
    return lines.join(u'\n');
}

} // namespace ExportTexts
