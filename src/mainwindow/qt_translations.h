#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the open, colour and font dialogs) in the user's language
// beside the program's Russian captions. Debian keeps Qt's translations in Qt's translations folder.
namespace QtTranslations {

// The language for Qt's own texts: the first of the system's languages (in the order QLocale's
// uiLanguages gives, such as "de-DE" or "pt-BR") for which `available` holds (file name parts such as
// "de", "pt_BR"). English and the C locale are passed over: the interface is Russian, and so is the
// answer when nothing else is found.
QString languageFor(const QStringList& uiLanguages, const std::function<bool(const QString&)>& available);

// Whether `folder` has a translation for `language` (a "qtbase_<language>.qm" or "qt_<language>.qm"
// file, the language named as "de" or "pt_BR").
bool hasTranslation(const QString& folder, const QString& language);

// Loads Qt's translation for the language chosen from the system's languages into the application and
// returns that language; an empty result when there was none to load (the texts stay English). When the
// system's locale is of another language, the chosen one becomes the default locale as well, so that
// the dialogs' dates and sizes match their words.
QString install(QCoreApplication& app);
QString install(QCoreApplication& app, const QStringList& uiLanguages, const QString& folder);

} // namespace QtTranslations
