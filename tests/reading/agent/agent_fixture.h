#pragma once

// An agent with the real engine host and the null output at a fast pace, recording what it does.

#include "reading/agent/agent.h"
#include "reading/agent/tts_modes.h"
#include "support/temporary_config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <memory>

struct AgentFixture {
    explicit AgentFixture(double pace = 20.0, AgentOptions::Output output = AgentOptions::Output::Null) {
        AgentOptions options;
        options.output = output;
        options.nullPace = pace;
        options.settingsFile = config.path() + QStringLiteral("/agent.ini");
        options.sampleTap = [this](const qint16* data, qint64 count) {
            samples += count;
            for (qint64 i = 0; i < count; ++i)
                energy += double(data[i]) * data[i];
        };
        agent = std::make_unique<Agent>(options);
        QObject::connect(agent.get(), &Agent::Notice, [this](const QString& text) { notices.append(text); });
        agent->Characters().Load(QStringLiteral("my character"),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/invisible.acs"));
        character = agent->Characters().Item(QStringLiteral("my character"));
        character->setTTSModeID(kRussianTtsModeId);
        QObject::connect(character, &AgentCharacter::Bookmark, [this](int number) {
            bookmarks.append(number);
            samplesAtBookmark.append(samples);
        });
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
    QStringList notices;
    qint64 samples = 0;
    double energy = 0;
};
