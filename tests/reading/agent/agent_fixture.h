#pragma once

// An agent with the real engine host and the null output at a fast pace, recording what it does.

#include "reading/agent/agent.h"
#include "reading/agent/tts_modes.h"
#include "support/temporary_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

struct AgentFixture {
    // adjust changes the options further; agentIni, when given, is the agent's settings file before it
    // starts.
    explicit AgentFixture(double pace = 20.0, AgentOptions::Output output = AgentOptions::Output::Null,
                          const std::function<void(AgentOptions&)>& adjust = {},
                          const QByteArray& agentIni = {}) {
        AgentOptions options;
        options.output = output;
        options.nullPace = pace;
        options.settingsFile = config.path() + QStringLiteral("/agent.ini");
        options.sampleTap = [this](const qint16* data, qint64 count) {
            samples += count;
            for (qint64 i = 0; i < count; ++i)
                energy += double(data[i]) * data[i];
        };
        if (adjust)
            adjust(options);
        if (!agentIni.isEmpty()) {
            QFile ini(options.settingsFile);
            if (ini.open(QIODevice::WriteOnly))
                ini.write(agentIni);
        }
        agent = std::make_unique<Agent>(options);
        QObject::connect(agent.get(), &Agent::notice, [this](const QString& text) { notices.append(text); });
        agent->Characters().Load(QStringLiteral("my character"),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
        character = agent->Characters().item(QStringLiteral("my character"));
        character->setTTSModeID(kRussianTtsModeId);
        QObject::connect(character, &AgentCharacter::Bookmark, [this](int number) {
            bookmarks.append(number);
            samplesAtBookmark.append(samples);
            heard.append(character->bookmarkHeard());
        });
        QObject::connect(character, &AgentCharacter::speechFailed,
                         [this](const QString& reason) { failures.append(reason); });
    }

    // Waits until `count` bookmarks have arrived in all.
    bool waitForBookmarks(int count, int timeoutMs = 30000) {
        return QTest::qWaitFor([&] { return bookmarks.size() >= count; }, timeoutMs);
    }

    // Speaks a request ending in a mark and returns the samples handed to the output for it.
    qint64 samplesFor(const QString& text) {
        const qint64 before = samples;
        const int mark = 1000 + int(bookmarks.size());
        character->Speak(text + QStringLiteral("\\mrk=%1\\").arg(mark));
        if (!waitForBookmarks(int(bookmarks.size()) + 1))
            return -1;
        // The closing pause follows the mark.
        QTest::qWait(200);
        return samples - before;
    }

    TemporaryConfig config;
    std::unique_ptr<Agent> agent;
    AgentCharacter* character = nullptr;
    QList<int> bookmarks;
    QList<qint64> samplesAtBookmark;
    // bookmarkHeard() at each bookmark.
    QList<bool> heard;
    QStringList failures;
    QStringList notices;
    qint64 samples = 0;
    double energy = 0;
};

// The engine hosts this process runs (children named after the host, not yet ended), from /proc.
inline QList<pid_t> engineHosts() {
    QList<pid_t> hosts;
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...; the name is cut to 15 characters.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == "vocalibrum-spee" && rest.size() > 1 && rest[0] != "Z" &&
            rest[1] == self.toLatin1())
            hosts.append(pid_t(entry.toInt()));
    }
    return hosts;
}

// Whether a process has ended and been waited for (a zombie still counts as there).
inline bool gone(pid_t pid) {
    return kill(pid, 0) != 0 && errno == ESRCH;
}
