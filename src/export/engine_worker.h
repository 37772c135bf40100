#pragma once

#include "reading/agent/engine_segment.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class EngineProcess;

// One engine host process speaking chunks for an export. Chunks go in groups, each spoken by a copy of
// the engine made for it from the engine's fresh state, so that a chunk sounds the same whichever host
// speaks it after whatever: a group is the chunks of one stretch of the book, and the chunks of it that
// need no speech (they are in the cache) may still be spoken silently to bring the engine's state where
// it would be. Samples come back rather than going to a sound device. A copy that dies on a chunk takes
// only itself: that chunk is reported as crashed, and the rest of its group is sent again. A host that
// dies, or stops answering while it has work, is restarted in the same way.
class EngineWorker : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void(int sampleRate)> ready;
        std::function<void(int chunk, const qint16* samples, qint64 count)> samples;
        // Optional: room for a large block of a chunk's samples, received straight there (null: it
        // comes through samples); placed follows once it is filled, unless the host died first.
        std::function<qint16*(int chunk, qint64 count)> place;
        std::function<void(int chunk, qint64 count)> placed;
        std::function<void(int chunk)> done;
        std::function<void(int chunk)> crashed;
        // The host does not come up at all (or keeps dying before it does).
        std::function<void()> failed;
    };
    struct Member {
        int chunk = -1;
        bool silent = false;
        QList<EngineSegment> segments;
    };

    EngineWorker(const QString& hostPath, int watchdogMs, Events events, QObject* parent = nullptr);
    ~EngineWorker() override;

    bool start();
    void send(const QList<Member>& group);
    int groupsInFlight() const { return int(groups_.size()); }
    // Chunks sent and not yet done, silent ones not counted.
    int chunksLeft() const { return int(requests_.size()); }
    // Reading can pause: the host then waits on its writes, and memory stays bounded.
    void setReading(bool reading);
    bool reading() const;
    // Host processes started again after one died or hung.
    int restarts() const { return restarts_; }
    // Sends nothing more and reports nothing more; the process is ended at once and reaped with the
    // worker.
    void stop();

private:
    struct Request {
        uint32_t id = 0;
        int chunk = -1;
        int group = 0;
        bool started = false;
        QList<EngineSegment> segments;
    };
    struct Group {
        int number = 0;
        uint32_t firstId = 0;
    };
    void onFrame(uint32_t type, const char* payload, size_t size);
    char* place(uint32_t type, const char* head, size_t size);
    void onPlaced(uint32_t type, const char* head, size_t size);
    void onExited();
    void onWatchdog();
    void restart();
    void crashed(int chunk);
    // Sends the requests not done again, each group's rest as a group of its own.
    void sendAgain();
    void sendGroup(const QList<Member>& members);
    Request* find(uint32_t id);

    QString hostPath_;
    Events events_;
    std::unique_ptr<EngineProcess> process_;
    std::deque<Request> requests_; // spoken ones, in order
    std::deque<Group> groups_;
    uint32_t nextId_ = 1;
    int nextGroup_ = 0;
    bool ready_ = false;
    int fruitless_ = 0;
    int restarts_ = 0;
    bool stopped_ = false;
    QTimer watchdog_;
    quint64 frames_ = 0;
    quint64 framesAtTick_ = 0;
    int staleTicks_ = 0;
};
