// The settings store over a settings file of any bytes (edited by hand, damaged). Every read returns a
// plain string in bounded time and memory whatever the file holds, and the defaults apply as for an
// absent value. A value stored then reads back as it was, over the damaged file (or the write fails
// with the store's error) and over a fresh one. The speech options' own file reads the same way.
//
// Input: a byte choosing the key, the value to store (UTF-8), a zero byte, then the file.

#include "core/runtime_error.h"
#include "core/vb_conversions.h"
#include "mainwindow/settings_store.h"
#include "reading/agent/agent_settings.h"
#include "support/fuzzing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString App = QStringLiteral("Vocalibrum");
const QString Section = QStringLiteral("Options");
const QStringList Keys = {
    QStringLiteral("Full"),     QStringLiteral("Zkl"),       QStringLiteral("Pd"),
    QStringLiteral("Top"),      QStringLiteral("Left"),      QStringLiteral("Width"),
    QStringLiteral("Height"),   QStringLiteral("Speed"),     QStringLiteral("Pit"),
    QStringLiteral("FontName"), QStringLiteral("FontSize"),  QStringLiteral("Bold"),
    QStringLiteral("Italic"),   QStringLiteral("Underline"), QStringLiteral("StrikeThru"),
    QStringLiteral("Color"),    QStringLiteral("BackColor"),
};

QString settingsFile() {
    static const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, App, App).fileName();
    return path;
}

void writeSettingsFile(const QByteArray& bytes) {
    QFile file(settingsFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFail(__FILE__, __LINE__, "write", settingsFile());
}

void readEveryKey() {
    for (const QString& key : Keys) {
        const QString text = GetSetting(App, Section, key);
        FUZZ_CHECK(GetSetting(App, Section, key) == text, key);
        const QString withDefault = readWithEmptyDefault(App, Section, key, QStringLiteral("умолчание"));
        FUZZ_CHECK(withDefault == (text.isEmpty() ? QStringLiteral("умолчание") : text), key);
        const qint32 number = readIntZeroDefault(App, Section, key, 7);
        qint32 converted = 0;
        try {
            converted = CLng(text);
        } catch (const RuntimeError&) {
        }
        FUZZ_CHECK(number == (converted == 0 ? 7 : converted), key + QStringLiteral(" = ") + visible(text));
    }
}

// Stores the value and reads it back; false when the store refused the write.
bool storedAndRead(const QString& key, const QString& value) {
    try {
        SaveSetting(App, Section, key, value);
    } catch (const RuntimeError& failure) {
        FUZZ_CHECK(failure.number() == RuntimeError::PathFileAccess, failure.description());
        return false;
    }
    const QString back = GetSetting(App, Section, key);
    FUZZ_CHECK(back == value, key + QStringLiteral(": ") + visible(value) + QStringLiteral(" read back as ") +
                                  visible(back));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startQt(argc, argv, false);
    QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
    // The store writes where it reads, whatever its format: a fresh write lands in this file.
    QFile::remove(settingsFile());
    SaveSetting(App, Section, QStringLiteral("Zkl"), QStringLiteral("1"));
    if (!QFile::exists(settingsFile()) ||
        GetSetting(App, Section, QStringLiteral("Zkl")) != QStringLiteral("1"))
        fuzzFail(__FILE__, __LINE__, "settings file", settingsFile());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return -1;
    const QByteArray rest = bytesOf(data + 1, size - 1);
    const QString& key = Keys.at(data[0] % Keys.size());
    const qsizetype zero = rest.indexOf('\0');
    const QString value = QString::fromUtf8(zero < 0 ? QByteArray() : rest.first(zero));
    const QByteArray file = zero < 0 ? rest : rest.mid(zero + 1);

    writeSettingsFile(file);
    readEveryKey();
    storedAndRead(key, value);

    const QString agentFile = writeFuzzFile(QStringLiteral("agent.ini"), file);
    {
        const AgentSettings agent(agentFile);
        FUZZ_CHECK(agent.volume() >= 0 && agent.volume() <= 100, QString::number(agent.volume()));
    }
    {
        AgentSettings agent(agentFile);
        agent.setVoice(value);
        FUZZ_CHECK(AgentSettings(agentFile).voice() == value, visible(value));
    }

    QFile::remove(settingsFile());
    FUZZ_CHECK(GetSetting(App, Section, key).isEmpty(), key);
    FUZZ_CHECK(storedAndRead(key, value), settingsFile());
    return 0;
}
