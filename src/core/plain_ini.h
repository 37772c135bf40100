#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSettings>

// The program's settings files (Vocalibrum.ini, agent.ini): "[section]" headers and "key=value" lines
// written as Qt's INI format writes them, so files of earlier versions read as before and the other way
// round, but every value read back as the plain string it is. Qt's own INI reader turns a value such as
// "@Variant(...)" or "@ByteArray(...)" into an object (an image, a byte array of any announced size);
// here such a value, like a line that cannot be read, is simply absent.
namespace PlainIni {

// The format to hand to QSettings; its files keep the extension ".ini". Its writer writes through
// writeAllToDisk, so a failed write is reported and leaves the old file, and a new file is the owner's
// alone.
QSettings::Format format();
// Why the last write of this thread's settings failed, in words, and forgets it; empty when the writer
// was not reached or did not fail.
QString takeWriteFailure();

// Every key ("section/key", a key of section [General] without the section) with its string value.
// Never fails: what cannot be read is left out.
QSettings::SettingsMap parse(QByteArrayView bytes);
// The file for map; values are taken as strings.
QByteArray serialize(const QSettings::SettingsMap& map);

// Files larger than this are taken as damaged and read as empty; a settings file holds a few hundred
// bytes.
constexpr qint64 MaxFileSize = 1024 * 1024;

} // namespace PlainIni
