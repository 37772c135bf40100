#include "reading/agent/engine_process.h"

#include "reading/agent/engine_host_spawn.h"
#include "reading/agent/engine_protocol.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Bytes read per wake-up, so that a fast host never starves the event loop.
constexpr qsizetype kReadPerWakeUp = 1024 * 1024;
// Bytes asked of one receive; more when a frame begun needs more, so that it comes in one.
constexpr qsizetype kReceive = 64 * 1024;

// What a receive should ask for, given the bytes of frames not handled yet.
qsizetype receiveSize(const char* begun, qsizetype size) {
    using EngineProtocol::FrameHeader;
    if (size < qsizetype(sizeof(FrameHeader)))
        return kReceive;
    FrameHeader header;
    std::memcpy(&header, begun, sizeof header);
    if (header.length > EngineProtocol::kMaxFrameLength)
        return kReceive;
    const qsizetype missing = qsizetype(sizeof header) + qsizetype(header.length) - size;
    return qBound(kReceive, missing, kReadPerWakeUp);
}
} // namespace

EngineProcess::EngineProcess(FrameHandler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler)) {}

EngineProcess::~EngineProcess() {
    shutDown();
}

bool EngineProcess::start(const QString& program) {
    shutDown();
    const std::optional<SpawnedEngineHost> host = spawnEngineHost(program, socketBuffer_);
    if (!host)
        return false;
    begin(*host);
    return true;
}

void EngineProcess::adopt(const SpawnedEngineHost& host) {
    shutDown();
    begin(host);
}

void EngineProcess::begin(const SpawnedEngineHost& host) {
    fd_ = host.fd;
    pid_ = host.pid;
    ++session_;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &EngineProcess::readAvailable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &EngineProcess::writePending);
    reading_ = true;
}

void EngineProcess::shutDown() {
    readNotifier_.reset();
    writeNotifier_.reset();
    SpawnedEngineHost host{fd_, pid_};
    endEngineHost(host);
    fd_ = -1;
    pid_ = -1;
    input_.clear();
    inputPos_ = 0;
    // A frame being received in place is never finished: its bytes are not the caller's.
    direct_ = Direct{};
    output_.clear();
    outputPos_ = 0;
}

void EngineProcess::beginEnd() {
    setReading(false);
    if (pid_ > 0)
        ::kill(pid_t(pid_), SIGKILL);
}

void EngineProcess::send(const QByteArray& frame) {
    if (fd_ < 0)
        return;
    if (outputPos_ > 0 && outputPos_ == output_.size()) {
        output_.clear();
        outputPos_ = 0;
    }
    output_ += frame;
    writePending();
}

void EngineProcess::writePending() {
    while (fd_ >= 0 && outputPos_ < output_.size()) {
        const ssize_t written =
            ::send(fd_, output_.constData() + outputPos_, size_t(output_.size() - outputPos_), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            // EAGAIN: wait for room. Anything else: the host is gone, and reading will find out.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                output_.clear();
                outputPos_ = 0;
            }
            break;
        }
        outputPos_ += written;
    }
    const bool pending = outputPos_ < output_.size();
    if (!pending) {
        // A large request's bytes are not kept once the host has them.
        output_ = QByteArray();
        outputPos_ = 0;
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(pending);
}

void EngineProcess::setReading(bool reading) {
    reading_ = reading;
    if (readNotifier_)
        readNotifier_->setEnabled(reading);
}

void EngineProcess::setDirectPayloads(size_t minimum, Place place, Placed placed) {
    directMinimum_ = minimum;
    place_ = std::move(place);
    placed_ = std::move(placed);
}

void EngineProcess::beginDirect() {
    using EngineProtocol::FrameHeader;
    const qsizetype begun = input_.size() - inputPos_;
    if (!place_ || begun < qsizetype(sizeof(FrameHeader) + kDirectHead))
        return;
    FrameHeader header;
    std::memcpy(&header, input_.constData() + inputPos_, sizeof header);
    if (header.length < directMinimum_ || header.length > EngineProtocol::kMaxFrameLength)
        return;
    Direct direct;
    direct.type = header.type;
    std::memcpy(direct.head, input_.constData() + inputPos_ + sizeof header, kDirectHead);
    direct.size = header.length - kDirectHead;
    direct.got = size_t(begun) - sizeof header - kDirectHead;
    // A frame begun is never whole here: the frames before it were handled.
    direct.place = place_(direct.type, direct.head, direct.size);
    if (!direct.place)
        return;
    std::memcpy(direct.place, input_.constData() + inputPos_ + sizeof header + kDirectHead, direct.got);
    inputPos_ = input_.size();
    direct_ = direct;
}

void EngineProcess::readAvailable() {
    if (inRead_ || fd_ < 0)
        return;
    inRead_ = true;
    bool ended = false;
    qsizetype total = 0;
    while (reading_ && fd_ >= 0 && total < kReadPerWakeUp) {
        if (direct_.place) {
            const ssize_t got = ::recv(fd_, direct_.place + direct_.got, direct_.size - direct_.got, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got <= 0) {
                ended = true;
                break;
            }
            total += got;
            direct_.got += size_t(got);
            if (direct_.got < direct_.size)
                continue;
            const Direct whole = direct_;
            direct_ = Direct{};
            const quint64 session = session_;
            placed_(whole.type, whole.head, whole.size);
            if (session_ != session || fd_ < 0) {
                inRead_ = false;
                return;
            }
            continue;
        }
        // Received straight into the frame buffer's end.
        const qsizetype had = input_.size();
        const qsizetype wanted = receiveSize(input_.constData() + inputPos_, had - inputPos_);
        input_.resize(had + wanted);
        const ssize_t got = ::recv(fd_, input_.data() + had, size_t(wanted), 0);
        input_.resize(had + qMax<qsizetype>(got, 0));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got <= 0) {
            ended = true;
            break;
        }
        total += got;
        using EngineProtocol::FrameHeader;
        const quint64 session = session_;
        while (session_ == session && input_.size() - inputPos_ >= qsizetype(sizeof(FrameHeader))) {
            FrameHeader header;
            std::memcpy(&header, input_.constData() + inputPos_, sizeof header);
            if (header.length > EngineProtocol::kMaxFrameLength) {
                ended = true;
                break;
            }
            if (input_.size() - inputPos_ - qsizetype(sizeof header) < qsizetype(header.length))
                break;
            const char* payload = input_.constData() + inputPos_ + sizeof header;
            inputPos_ += qsizetype(sizeof header + header.length);
            // The handler may pause reading, or even restart the process.
            handler_(header.type, payload, header.length);
        }
        if (session_ != session || fd_ < 0) {
            inRead_ = false;
            return;
        }
        if (!ended)
            beginDirect();
        // What is left is a frame begun: moved to the front only once the handled bytes before it are
        // many, or there are none after it.
        if (inputPos_ == input_.size()) {
            input_.resize(0);
            inputPos_ = 0;
        } else if (inputPos_ >= kReadPerWakeUp) {
            // Moved within the buffer: removing them from its front would leave less room at its end, and
            // the next receive would move the buffer to fresh memory.
            const qsizetype left = input_.size() - inputPos_;
            std::memmove(input_.data(), input_.constData() + inputPos_, size_t(left));
            input_.resize(left);
            inputPos_ = 0;
        }
        if (ended)
            break;
    }
    inRead_ = false;
    if (ended) {
        shutDown();
        emit exited();
    }
}
