#include "mainwindow/settings_store.h"

#include "core/plain_ini.h"
#include "core/runtime_error.h"
#include "core/vb_conversions.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

namespace {

const QString Organization = QStringLiteral("Vocalibrum");

QString keyOf(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// Makes the changes and writes them; a write that fails throws RuntimeError 75.
template <class Change> void write(const QString& app, Change&& change) {
    QSettings settings(PlainIni::format(), QSettings::UserScope, Organization, app);
    PlainIni::takeWriteFailure();
    change(settings);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        const QString why = PlainIni::takeWriteFailure();
        throw RuntimeError(RuntimeError::PathFileAccess,
                           QStringLiteral("Не удалось записать файл настроек %1%2")
                               .arg(QDir::toNativeSeparators(settings.fileName()),
                                    why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
}

} // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key) {
    const QSettings settings(PlainIni::format(), QSettings::UserScope, Organization, app);
    return settings.value(keyOf(section, key)).toString();
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    write(app, [&](QSettings& settings) { settings.setValue(keyOf(section, key), value); });
}

QMap<QString, QString> getSection(const QString& app, const QString& section) {
    QSettings settings(PlainIni::format(), QSettings::UserScope, Organization, app);
    settings.beginGroup(section);
    QMap<QString, QString> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

void saveSection(const QString& app, const QString& section, const QMap<QString, QString>& values) {
    write(app, [&](QSettings& settings) {
        settings.remove(section);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            settings.setValue(keyOf(section, value.key()), value.value());
    });
}

QString readWithEmptyDefault(const QString& app, const QString& section, const QString& key,
                             const QString& defaultText) {
    const QString text = GetSetting(app, section, key);
    return text.isEmpty() ? defaultText : text;
}

qint32 readIntZeroDefault(const QString& app, const QString& section, const QString& key,
                          qint32 defaultValue) {
    try {
        const qint32 value = CLng(GetSetting(app, section, key));
        return value == 0 ? defaultValue : value;
    } catch (const RuntimeError&) {
        return defaultValue;
    }
}
