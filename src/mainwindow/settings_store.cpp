/*
 * Reads and writes per-user text settings through QSettings objects in the PlainIni format. Reads
 * go through readSettings, which uses the thread's shared object while a SettingsReadSession is
 * alive and a temporary one otherwise. Changes go through write, which drops the shared object
 * first and then works on one of its own. The session pointer and the map of shared objects are
 * thread-local, so a session on one thread changes nothing for the reads of another.
 */
#include "mainwindow/settings_store.h"

#include "core/plain_ini.h"
#include "core/runtime_error.h"
#include "core/vb_conversions.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

#include <map>
#include <memory>

namespace {

const QString Organization = QStringLiteral("Vocalibrum");

QString keyOf(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

// The innermost read session of this thread, and the settings objects it has opened.
thread_local SettingsReadSession* currentSession = nullptr;
thread_local std::map<QString, std::unique_ptr<QSettings>> sessionSettings;

// Runs read on the session's settings object for app, or on one opened for this read alone.
template <class Read> auto readSettings(const QString& app, Read&& read) {
    if (!currentSession) {
        QSettings settings(PlainIni::format(), QSettings::UserScope, Organization, app);
        return read(settings);
    }
    // A reference into the map: the first use of an application makes a null entry, and filling it
    // here is what later reads of the session find.
    std::unique_ptr<QSettings>& shared = sessionSettings[app];
    if (!shared)
        shared = std::make_unique<QSettings>(PlainIni::format(), QSettings::UserScope, Organization, app);
    return read(*shared);
}

// Makes the changes and writes them; a write that fails throws RuntimeError 75.
template <class Change> void write(const QString& app, Change&& change) {
    // Whether or not it succeeds, the file may have changed under a shared object.
    sessionSettings.erase(app);
    QSettings settings(PlainIni::format(), QSettings::UserScope, Organization, app);
    // Called for its effect alone, so that a cause left by an earlier write does not end up in
    // this one's message.
    PlainIni::takeWriteFailure();
    change(settings);
    // Written now rather than by the destructor, since the status must be known while an exception
    // can still be thrown.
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

// Sessions nest: each remembers the one it replaced, so they must end in reverse order, as local
// variables do.
SettingsReadSession::SettingsReadSession()
    : outer_(currentSession) {
    currentSession = this;
}

SettingsReadSession::~SettingsReadSession() {
    currentSession = outer_;
    // An inner session leaves the shared objects to the outer one; the end of the outermost drops
    // them.
    if (!currentSession)
        sessionSettings.clear();
}

QString GetSetting(const QString& app, const QString& section, const QString& key) {
    return readSettings(app,
                        [&](QSettings& settings) { return settings.value(keyOf(section, key)).toString(); });
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    write(app, [&](QSettings& settings) { settings.setValue(keyOf(section, key), value); });
}

QMap<QString, QString> getSection(const QString& app, const QString& section) {
    return readSettings(app, [&](QSettings& settings) {
        settings.beginGroup(section);
        QMap<QString, QString> values;
        for (const QString& key : settings.allKeys())
            values.insert(key, settings.value(key).toString());
        // The object may be shared: with the group left open, the next read would look for its key
        // below this section.
        settings.endGroup();
        return values;
    });
}

void saveSection(const QString& app, const QString& section, const QMap<QString, QString>& values) {
    write(app, [&](QSettings& settings) {
        // Removed first so that keys missing from values do not survive; both steps reach the file
        // in the same sync.
        settings.remove(section);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            settings.setValue(keyOf(section, value.key()), value.value());
    });
}

QString settingsFileName(const QString& app) {
    return readSettings(app, [](QSettings& settings) { return settings.fileName(); });
}

QString readWithEmptyDefault(const QString& app, const QString& section, const QString& key,
                             const QString& defaultText) {
    const QString text = GetSetting(app, section, key);
    return text.isEmpty() ? defaultText : text;
}

qint32 readIntZeroDefault(const QString& app, const QString& section, const QString& key,
                          qint32 defaultValue) {
    const QString text = GetSetting(app, section, key);
    // Nothing stored is the common case, and not worth a thrown error.
    if (text.isEmpty())
        return defaultValue;
    try {
        const qint32 value = CLng(text);
        // A stored "0" counts as nothing stored: with a defaultValue of 5, both "0" and "abc" give
        // 5, while "7" gives 7.
        return value == 0 ? defaultValue : value;
    } catch (const RuntimeError&) {
        return defaultValue;
    }
}
