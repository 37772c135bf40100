#include "mainwindow/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace QtTranslations {

namespace {

const QString kRussian = QStringLiteral("ru");

bool isEnglishOrC(const QString& language) {
    const QString lower = language.toLower();
    return lower == QLatin1String("c") || lower == QLatin1String("posix") ||
           lower.startsWith(QLatin1String("en"));
}

} // namespace

QString languageFor(const QStringList& uiLanguages, const QStringList& available) {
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
            if (available.contains(candidate))
                return candidate;
        }
    }
    return kRussian;
}

QStringList available(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^qt(?:base)?_([a-z]{2,3}(?:_[A-Z]{2})?)\\.qm$"));
    QStringList languages;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("qt*.qm")}, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch() && !languages.contains(match.captured(1)))
            languages << match.captured(1);
    }
    return languages;
}

QString install(QCoreApplication& app) {
    return install(app, QLocale::system().uiLanguages(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString install(QCoreApplication& app, const QStringList& uiLanguages, const QString& folder) {
    const QString language = languageFor(uiLanguages, available(folder));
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
