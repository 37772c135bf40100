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

// One engine host process speaking chunks for an export: requests are queued to it a few at a time,
// and their samples come back rather than going to a sound device. Each chunk is spoken by a copy of
// the engine made for it; one that dies on its chunk takes only itself. A host that dies, or stops
// answering while it has work, is restarted; the chunk it was speaking is reported as crashed and the
// chunks queued behind it are sent again.
class EngineWorker : public QObject {
    Q_OBJECT
public:
    struct Events {
        std::function<void(int sampleRate)> ready;
        std::function<void(int chunk, const qint16* samples, qint64 count)> samples;
        std::function<void(int chunk)> done;
        std::function<void(int chunk)> crashed;
        // The host does not come up at all (or keeps dying before it does).
        std::function<void()> failed;
    };

    EngineWorker(const QString& hostPath, int watchdogMs, Events events, QObject* parent = nullptr);
    ~EngineWorker() override;

    bool Start();
    void Send(int chunk, const QList<EngineSegment>& segments);
    int inFlight() const { return int(requests_.size()); }
    // The chunk the host is speaking or will speak next; -1 when idle.
    int currentChunk() const { return requests_.empty() ? -1 : requests_.front().chunk; }
    // Reading can pause: the host then waits on its writes, and memory stays bounded.
    void setReading(bool reading);
    bool reading() const;
    // Host processes started again after one died or hung.
    int restarts() const { return restarts_; }
    // Chunks the engine died (or hung) on.
    int crashes() const { return crashes_; }
    // Sends nothing more and reports nothing more; the process ends with the worker.
    void Stop();

private:
    struct Request {
        uint32_t id = 0;
        int chunk = -1;
        QByteArray frame;
        bool started = false;
    };
    void OnFrame(uint32_t type, const char* payload, size_t size);
    void OnExited();
    void OnWatchdog();
    void Restart();
    Request* Find(uint32_t id);

    QString hostPath_;
    Events events_;
    std::unique_ptr<EngineProcess> process_;
    std::deque<Request> requests_;
    uint32_t nextId_ = 1;
    bool ready_ = false;
    int fruitless_ = 0;
    int restarts_ = 0;
    int crashes_ = 0;
    bool stopped_ = false;
    QTimer watchdog_;
    quint64 frames_ = 0;
    quint64 framesAtTick_ = 0;
    int staleTicks_ = 0;
};
