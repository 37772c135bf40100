#pragma once

#include <QMap>
#include <QString>

// The per-user settings store: named strings under an application and a section. Kept in an INI file
// per user (QSettings in the program's own INI format, PlainIni: every value a plain string; user scope,
// organization "Vocalibrum", the application argument naming the file); the section is the group. The
// program uses application "Vocalibrum", section "Options".

// The stored text, or "" when the key was never written or the file cannot be read. A file edited into
// garbage never stops a read: what can be read is returned, a line that cannot be read (or a typed
// value such as "@Variant(...)") counts as absent, and the callers apply their defaults.
QString GetSetting(const QString& app, const QString& section, const QString& key);

// Stores the value, creating the file, section and key as needed; a new file is the user's alone. A
// write that the store cannot make (full disk, a file or folder in the way) leaves the file as it was
// and throws RuntimeError 75 naming the file and the cause.
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);

// Every key of a section with its stored text (keys below the section as "group/key"); empty when the
// section or the file is absent or unreadable.
QMap<QString, QString> getSection(const QString& app, const QString& section);

// Replaces the whole section by values in one write (the other sections stay); fails as SaveSetting.
void saveSection(const QString& app, const QString& section, const QMap<QString, QString>& values);

// The file an application's settings are kept in (named by a settings object of a read session when one
// is alive, as a read would).
QString settingsFileName(const QString& app);

// The three ways the callers apply their defaults.

// Empty test: the stored text, or defaultText when it is "". The caller converts the result; a text that
// does not convert throws from the conversion, so a contained step leaves its target unchanged.
QString readWithEmptyDefault(const QString& app, const QString& section, const QString& key,
                             const QString& defaultText);

// Zero test: the stored text as a 32-bit integer (CLng), or defaultValue when it converts to 0 or does
// not convert at all (absent, not a number, out of range). Never throws.
qint32 readIntZeroDefault(const QString& app, const QString& section, const QString& key,
                          qint32 defaultValue);

// No default: GetSetting itself; the caller converts (CBool, CLng) inside a contained step, so an
// absent or unconvertible value leaves its target as it was.

// While one is alive, this thread's reads through this store share one settings object per application,
// opened at the first read: the start-up's twenty-odd reads open and check the files once, not each.
// Edits made outside the program meanwhile are not seen; a write through this store drops the shared
// object, so later reads see it. Reads after the last one ends open the store anew, as ever.
class SettingsReadSession {
public:
    SettingsReadSession();
    ~SettingsReadSession();
    SettingsReadSession(const SettingsReadSession&) = delete;
    SettingsReadSession& operator=(const SettingsReadSession&) = delete;

private:
    SettingsReadSession* outer_;
};
