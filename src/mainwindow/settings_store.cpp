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

} // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key) {
    const QSettings settings(PlainIni::Format(), QSettings::UserScope, Organization, app);
    return settings.value(keyOf(section, key)).toString();
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    QSettings settings(PlainIni::Format(), QSettings::UserScope, Organization, app);
    PlainIni::TakeWriteFailure();
    settings.setValue(keyOf(section, key), value);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        const QString why = PlainIni::TakeWriteFailure();
        throw RuntimeError(RuntimeError::PathFileAccess,
                           QStringLiteral("Не удалось записать файл настроек %1%2")
                               .arg(QDir::toNativeSeparators(settings.fileName()),
                                    why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
}

QString ReadWithEmptyDefault(const QString& app, const QString& section, const QString& key,
                             const QString& defaultText) {
    const QString text = GetSetting(app, section, key);
    return text.isEmpty() ? defaultText : text;
}

qint32 ReadIntZeroDefault(const QString& app, const QString& section, const QString& key,
                          qint32 defaultValue) {
    try {
        const qint32 value = CLng(GetSetting(app, section, key));
        return value == 0 ? defaultValue : value;
    } catch (const RuntimeError&) {
        return defaultValue;
    }
}
