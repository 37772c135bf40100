/*
 * Turns the program's arguments into a CommandLine, or into one line saying why they were refused.
 * requested() is a quick look at the raw argv; parse() goes through the arguments once, left to
 * right, checks names and ranges as it meets them and stops at the first error. Paths are kept as
 * typed and are not looked up here. The usage texts at the end repeat in words what the checks
 * enforce.
 */
#include "export/command_line.h"

#include <cstring>

namespace ExportCommandLine {

namespace {

// Both limits are allowed values. Text that is not wholly a number ("4x") and a number out of
// range give the same empty result, so the caller's one message has to cover both.
std::optional<int> number(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

// Finds the option wherever it stands before "--", so "-q 5 --export a.txt" counts too. Comparing
// 9 characters takes in the equals sign: "--export=a.txt" matches and "--exports" does not.
bool requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--export") == 0 || std::strncmp(argv[i], "--export=", 9) == 0)
            return true;
    }
    return false;
}

CommandLineParse parse(const QStringList& arguments) {
    CommandLine line;
    bool exporting = false;
    bool inInputs = false;
    bool optionsEnded = false;
    const qsizetype count = arguments.size();
    // An option's value; an error when it is missing.
    QString missing;
    // Moves the caller's loop index onto the value, so the loop does not see it again as an
    // argument. The value is taken as it is, even when it begins with a dash: "-o --force" names
    // an output called "--force".
    auto value = [&](qsizetype& i, const QString& option) -> std::optional<QString> {
        if (i + 1 >= count) {
            missing = option;
            return std::nullopt;
        }
        return arguments.at(++i);
    };
    // A refusal is known by its empty line, not by its error text.
    auto fail = [](const QString& error) {
        return CommandLineParse{std::nullopt, error};
    };
    for (qsizetype i = 1; i < count; ++i) {
        const QString argument = arguments.at(i);
        if (optionsEnded) {
            line.inputs << argument;
            continue;
        }
        if (argument == QStringLiteral("--")) {
            // Agrees with requested(), which stops looking at "--": an --export after it would be
            // a file name.
            if (!exporting)
                return fail(QStringLiteral("Не сказано, что делать (см. vocalibrum --help)."));
            optionsEnded = true;
            continue;
        }
        QString option = argument;
        std::optional<QString> inlineValue;
        // Only long options carry a value after an equals sign, and only the first sign splits:
        // "--output=a=b.ogg" gives "--output" and "a=b.ogg". With "--output=" the value is empty
        // but present, so the next argument is not used up.
        if (argument.startsWith(QStringLiteral("--")) && argument.contains(u'=')) {
            option = argument.section(u'=', 0, 0);
            inlineValue = argument.section(u'=', 1);
        }
        auto take = [&]() -> std::optional<QString> {
            return inlineValue ? inlineValue : value(i, option);
        };
        if (option == QStringLiteral("--export")) {
            exporting = true;
            inInputs = true;
            if (inlineValue)
                line.inputs << *inlineValue;
            continue;
        }
        // A plain word is an input anywhere after --export, also behind other options, as b.txt in
        // "--export a.txt -q 5 b.txt"; before --export it is refused. A lone "-" counts as a plain
        // word.
        if (!option.startsWith(u'-') || option == QStringLiteral("-")) {
            if (!inInputs && !exporting)
                return fail(QStringLiteral("Лишний аргумент «%1».").arg(argument));
            line.inputs << argument;
            continue;
        }
        inInputs = false;
        if (option == QStringLiteral("--force")) {
            line.force = true;
            continue;
        }
        // The names that need a value. Each must also have a branch in the chain below: one listed
        // here without a branch would be accepted and its value dropped without a word.
        static const QStringList withValue = {
            "-o",      "--output", "-f",          "--format", "-q", "--quality", "--speed",     "--pitch",
            "--voice", "--mode",   "--subtitles", "--split",  "-j", "--jobs",    "--dictionary"};
        // Checked before the value is taken, so an unknown option at the very end is reported as
        // unknown and not as lacking a value.
        if (!withValue.contains(option))
            return fail(QStringLiteral("Неизвестный параметр «%1» (см. vocalibrum --help).").arg(argument));
        const std::optional<QString> given = take();
        if (!given)
            return fail(QStringLiteral("После %1 нужно значение.").arg(missing));
        const QString text = *given;
        if (option == QStringLiteral("-o") || option == QStringLiteral("--output")) {
            line.output = text;
        } else if (option == QStringLiteral("-f") || option == QStringLiteral("--format")) {
            line.format = AudioFormats::fromName(text);
            if (!line.format)
                return fail(
                    QStringLiteral("Неизвестный формат «%1»: возможны wav, flac, ogg, opus, mp3.").arg(text));
        } else if (option == QStringLiteral("-q") || option == QStringLiteral("--quality")) {
            // The result goes straight into the optional field, where empty also means "not
            // given"; the check right after keeps a refused number from passing for that. When an
            // option is repeated, the last one counts.
            line.quality = number(text, AudioFormats::MinQuality, AudioFormats::MaxQuality);
            if (!line.quality)
                return fail(QStringLiteral("Качество — число от 1 до 10, а не «%1».").arg(text));
        } else if (option == QStringLiteral("--speed")) {
            line.speed = number(text, 70, 190);
            if (!line.speed)
                return fail(QStringLiteral("Скорость — число от 70 до 190, а не «%1».").arg(text));
        } else if (option == QStringLiteral("--pitch")) {
            line.pitch = number(text, 80, 190);
            if (!line.pitch)
                return fail(QStringLiteral("Тембр — число от 80 до 190, а не «%1».").arg(text));
        } else if (option == QStringLiteral("--voice")) {
            line.voice = text;
        } else if (option == QStringLiteral("--mode")) {
            if (text == QStringLiteral("sentences"))
                line.mode = ReadingMode::Sentences;
            else if (text == QStringLiteral("lines"))
                line.mode = ReadingMode::Lines;
            else
                return fail(QStringLiteral("Режим чтения — sentences или lines, а не «%1».").arg(text));
        } else if (option == QStringLiteral("--subtitles")) {
            // Unlike the other options, repeated --subtitles add up. Empty names are skipped and
            // duplicates dropped, so "srt,,vtt,srt" gives srt and vtt in that order.
            for (const QString& name : text.split(u',', Qt::SkipEmptyParts)) {
                const std::optional<SubtitleFormat> format = SubtitleFormats::fromName(name);
                if (!format)
                    return fail(QStringLiteral("Неизвестный формат субтитров «%1»: возможны lrc, srt, vtt.")
                                    .arg(name));
                if (!line.subtitles.contains(*format))
                    line.subtitles << *format;
            }
        } else if (option == QStringLiteral("--split")) {
            // The lowest number accepted is 1, so the field's initial 0 is left to mean that no
            // splitting was asked for.
            const std::optional<int> minutes = number(text, 1, 24 * 60);
            if (!minutes)
                return fail(QStringLiteral("Длина части — число минут от 1 до 1440, а не «%1».").arg(text));
            line.splitMinutes = *minutes;
        } else if (option == QStringLiteral("-j") || option == QStringLiteral("--jobs")) {
            const std::optional<int> jobs = number(text, 1, 64);
            if (!jobs)
                return fail(QStringLiteral("Число процессов — от 1 до 64, а не «%1».").arg(text));
            line.jobs = *jobs;
        } else if (option == QStringLiteral("--dictionary")) {
            line.dictionary = text;
        }
    }
    if (!exporting)
        return fail(QStringLiteral("Не сказано, что делать (см. vocalibrum --help)."));
    // Reached by "--export -o a.ogg", where the only plain word was taken as the value of -o.
    if (line.inputs.isEmpty())
        return fail(QStringLiteral("После --export нужен хотя бы один текстовый файл."));
    return {line, {}};
}

QString synopsisText() {
    return QStringLiteral("  vocalibrum --export КНИГА.txt [-o КНИГА.ogg] [параметры]\n"
                          "  vocalibrum --export A.txt B.txt ... -o ПАПКА [параметры]\n");
}

// The ranges are written out by hand here and in the messages of parse(); a change to the limits
// there has to be made in all these places.
QString optionsText() {
    return QStringLiteral(
        "С --export программа сохраняет текст как речь в звуковой файл: то же, что она прочла бы\n"
        "вслух, теми же фрагментами, с тем же словарём произношения. Окно и звук не нужны.\n"
        "\n"
        "  -o, --output ФАЙЛ|ПАПКА   куда сохранить; без него — рядом с текстом\n"
        "  -f, --format ФОРМАТ       wav, flac, ogg (Vorbis), opus, mp3; по умолчанию по расширению\n"
        "                            файла, иначе mp3\n"
        "  -q, --quality 1-10        качество для ogg, opus, mp3 (по умолчанию 4)\n"
        "      --speed 70-190        скорость речи (по умолчанию — как в окне программы)\n"
        "      --pitch 80-190        тембр (по умолчанию — как в окне программы)\n"
        "      --voice ГОЛОС         голос речевого движка, например zle/ru\n"
        "      --mode sentences|lines  по предложениям (по умолчанию) или по строкам\n"
        "      --subtitles lrc,srt,vtt  субтитры рядом со звуком, по фрагменту на строку\n"
        "      --split МИНУТЫ        делить на части не длиннее стольких минут: КНИГА-01.ogg, ...\n"
        "  -j, --jobs N              процессов речевого движка сразу (по умолчанию на один больше,\n"
        "                            чем ядер, но не больше 16)\n"
        "      --dictionary ФАЙЛ     словарь произношения вместо glukdig.txt программы\n"
        "      --force               заменять существующие файлы\n"
        "      --                    дальше только имена текстов\n");
}

// The numbers are those of the exit status constants in the header and must change with them.
QString notesText() {
    return QStringLiteral(
        "Прерванное сохранение (Ctrl+C, сбой) продолжается с места остановки, если запустить его снова.\n"
        "Коды завершения: 0 — готово; 1 — ошибка; 2 — неверные параметры; 3 — файлы записаны, но\n"
        "некоторые фрагменты озвучить не удалось; 130 — прервано.\n");
}

} // namespace ExportCommandLine
