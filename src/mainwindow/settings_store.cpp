#include "mainwindow/settings_store.h"

#include "core/runtime_error.h"
#include "core/vb_conversions.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

const QString Organization = QStringLiteral("Vocalibrum");

QString keyOf(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

} // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key) {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organization, app);
    const QVariant value = settings.value(keyOf(section, key));
    // A hand-edited line such as "Full=a, b" reads as a list; give back what the line held.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    if (value.canConvert<QString>())
        return value.toString();
    return QString();
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organization, app);
    settings.setValue(keyOf(section, key), value);
    settings.sync();
    if (settings.status() == QSettings::AccessError)
        throw RuntimeError(RuntimeError::PathFileAccess,
                           QStringLiteral("Ошибка доступа к файлу настроек %1").arg(settings.fileName()));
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
