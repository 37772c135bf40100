#include "mainwindow/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

namespace QtTranslations {

namespace {

const QString kRussian = QStringLiteral("ru");

bool isEnglishOrC(const QString& language) {
    const QString lower = language.toLower();
    return lower == QLatin1String("c") || lower == QLatin1String("posix") ||
           lower.startsWith(QLatin1String("en"));
}

// How the catalogues name a language: "de", "fil", "pt_BR".
bool isCatalogueName(const QString& language) {
    const auto letters = [](QStringView part, char16_t first, char16_t last) {
        return std::all_of(part.begin(), part.end(), [&](QChar c) { return c >= first && c <= last; });
    };
    const QStringList parts = language.split(u'_');
    return parts.size() <= 2 && (parts[0].size() == 2 || parts[0].size() == 3) &&
           letters(parts[0], u'a', u'z') &&
           (parts.size() == 1 || (parts[1].size() == 2 && letters(parts[1], u'A', u'Z')));
}

} // namespace

QString languageFor(const QStringList& uiLanguages, const std::function<bool(const QString&)>& available) {
    for (QString language : uiLanguages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language.isEmpty() || isEnglishOrC(language))
            continue;
        // "pt_BR" before "pt"; a script part ("sr_Cyrl_RS") is tried without it as well.
        const QStringList parts = language.split(QLatin1Char('_'));
        QStringList candidates{language};
        if (parts.size() == 3)
            candidates << parts[0] + QLatin1Char('_') + parts[2];
        if (parts.size() > 1)
            candidates << parts[0];
        for (const QString& candidate : candidates) {
            if (available(candidate))
                return candidate;
        }
    }
    return kRussian;
}

bool hasTranslation(const QString& folder, const QString& language) {
    if (!isCatalogueName(language))
        return false;
    // Asked of the two files alone: Qt's folder holds hundreds, and listing it took about a millisecond
    // of every start.
    const QDir dir(folder);
    return QFileInfo(dir.filePath(QStringLiteral("qt_") + language + QStringLiteral(".qm"))).isFile() ||
           QFileInfo(dir.filePath(QStringLiteral("qtbase_") + language + QStringLiteral(".qm"))).isFile();
}

QString install(QCoreApplication& app) {
    return install(app, QLocale::system().uiLanguages(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString install(QCoreApplication& app, const QStringList& uiLanguages, const QString& folder) {
    const QString language =
        languageFor(uiLanguages, [&](const QString& candidate) { return hasTranslation(folder, candidate); });
    // "qt_" is the catalogue that pulls in qtbase and the other modules' translations.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qt_") + language, folder) &&
        !translator->load(QStringLiteral("qtbase_") + language, folder)) {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    // Dates, sizes and numbers in the dialogs speak the same language as their words; a system whose own
    // language that is keeps its own formats.
    const QLocale chosen(language);
    if (QLocale::system().language() != chosen.language())
        QLocale::setDefault(chosen);
    return language;
}

} // namespace QtTranslations
