/*
 * Gets the engine's voices by running the host as a short-lived process, and checks voice names
 * against such a list. listEngineVoices() passes the output of a run that ended normally to
 * parseEngineVoices(), and isEngineVoice() judges a name by the list its caller hands in.
 */
#include "reading/agent/engine_voices.h"

#include <QProcess>

QList<EngineVoice> parseEngineVoices(const QByteArray& listing) {
    QList<EngineVoice> voices;
    for (const QString& line : QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        // Rows with fewer than three fields or no identifier are skipped, and fields past the
        // third are ignored.
        if (fields.size() >= 3 && !fields[1].isEmpty())
            voices.append({fields[0], fields[1], fields[2]});
    }
    return voices;
}

std::optional<QList<EngineVoice>> listEngineVoices(const QString& hostPath, int timeoutMs) {
    QProcess host;
    host.start(hostPath, {QStringLiteral("--list-voices")});
    // The wait also fails when the host could not be started. After the kill, a second wait of at
    // most one second lets the process be reaped before QProcess is destroyed.
    if (!host.waitForFinished(timeoutMs)) {
        host.kill();
        host.waitForFinished(1000);
        return std::nullopt;
    }
    if (host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0)
        return std::nullopt;
    return parseEngineVoices(host.readAllStandardOutput());
}

namespace {
// A variant's name: letters, digits and the like, never a path.
bool isVariantName(QStringView variant) {
    if (variant.isEmpty())
        return false;
    for (const QChar c : variant) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            return false;
    }
    return true;
}
} // namespace

bool isEngineVoice(const QList<EngineVoice>& voices, const QString& voice) {
    // Splits at the first plus: "ru+f3" gives "ru" and "f3", while "ru+" fails on its empty
    // variant and "ru+a+b" on the second plus.
    const qsizetype plus = voice.indexOf(u'+');
    const QStringView base = QStringView(voice).left(plus < 0 ? voice.size() : plus);
    if (plus >= 0 && !isVariantName(QStringView(voice).mid(plus + 1)))
        return false;
    if (base.isEmpty())
        return false;
    for (const EngineVoice& known : voices) {
        // Without a slash lastIndexOf gives -1, so the part starts at 0 and is the whole
        // identifier.
        const QStringView lastPart =
            QStringView(known.identifier).mid(known.identifier.lastIndexOf(u'/') + 1);
        if (base.compare(known.identifier, Qt::CaseInsensitive) == 0 ||
            base.compare(known.name, Qt::CaseInsensitive) == 0 ||
            base.compare(lastPart, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
