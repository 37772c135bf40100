#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
struct SpawnedEngineHost;

// The engine host as a child process, spoken to over a socket that is its stdin and stdout.
// QProcess is not used: it reads eagerly and without bound, and the agent must be able to stop reading
// (the host then blocks on its writes) while its own queue holds enough audio.
class EngineProcess : public QObject {
    Q_OBJECT
public:
    // Called for every complete frame read, with its payload.
    using FrameHandler = std::function<void(uint32_t type, const char* payload, size_t size)>;

    EngineProcess(FrameHandler handler, QObject* parent = nullptr);
    ~EngineProcess() override;

    // Starts the executable; false when it cannot be started.
    bool start(const QString& program);
    // Takes over a host started beforehand, in place of starting one.
    void adopt(const SpawnedEngineHost& host);
    // The socket's buffer in each direction, from the next start (the system may give less).
    void setSocketBuffer(int bytes) { socketBuffer_ = bytes; }
    int socketBuffer() const { return socketBuffer_; }
    static constexpr int kDefaultSocketBuffer = 64 * 1024;
    bool running() const { return pid_ > 0; }
    // Ends a host that no longer answers (it is killed, a stopped one too); exited() is not raised.
    void kill() { shutDown(); }
    // Starts ending the host without waiting for it: many hosts then end at once, and the wait for each
    // when it is destroyed or killed is short. Nothing more is read from it.
    void beginEnd();
    // Queues a frame for the host; written as the socket takes it.
    void send(const QByteArray& frame);
    // Reading frames can be paused; the host blocks once the socket's buffer is full.
    void setReading(bool reading);
    bool reading() const { return reading_; }

    // The first bytes of a payload that say where the rest of it may go.
    static constexpr size_t kDirectHead = 4;
    // Where the rest of a frame's payload may be received, straight from the socket rather than through
    // the frame buffer: given the frame's type and its first kDirectHead payload bytes, room for the
    // size bytes that follow them, or null for the frame to come as any other. The room must stay valid
    // until placed reports it filled (then called in place of the handler) or the process ends or
    // restarts (then it never is).
    using Place = std::function<char*(uint32_t type, const char* head, size_t size)>;
    using Placed = std::function<void(uint32_t type, const char* head, size_t size)>;
    // For frames with payloads of at least minimum bytes.
    void setDirectPayloads(size_t minimum, Place place, Placed placed);

signals:
    // The host closed its output or died; everything it wrote before has been handled.
    void exited();

private:
    void readAvailable();
    void beginDirect();
    void writePending();
    void begin(const SpawnedEngineHost& host);
    void shutDown();

    FrameHandler handler_;
    int fd_ = -1;
    qint64 pid_ = -1;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray input_;
    qsizetype inputPos_ = 0;
    QByteArray output_;
    qsizetype outputPos_ = 0;
    struct Direct {
        uint32_t type = 0;
        char head[kDirectHead] = {};
        char* place = nullptr; // null: no frame being received in place
        size_t size = 0;
        size_t got = 0;
    };
    Direct direct_;
    size_t directMinimum_ = 0;
    Place place_;
    Placed placed_;
    bool reading_ = true;
    bool inRead_ = false;
    quint64 session_ = 0;
    // Enough for a few callback buffers of samples; beyond this the host waits for us.
    int socketBuffer_ = kDefaultSocketBuffer;
};
