#include "mainwindow/single_instance.h"

#include "mainwindow/settings_store.h"
#include "platform/unix_socket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// A request: this header, the payload's length (4 bytes, big-endian), then the paths in UTF-8, each
// ended by a NUL (no path holds one). The answer is one byte.
const QByteArray Header = QByteArrayLiteral("vocalibrum open 1\n");
constexpr char Answer = 'K';
// A request names a few paths; anything longer is not one of ours.
constexpr quint32 MaxPayloadBytes = 1024 * 1024;

QByteArray request(const QStringList& files) {
    QByteArray payload;
    for (const QString& file : files)
        payload += file.toUtf8() + '\0';
    const quint32 size = quint32(payload.size());
    const char length[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return Header + QByteArray(length, 4) + payload;
}

enum class Parse { Incomplete, Refused, Complete };

// A request that has arrived whole, as the files it names.
Parse parseRequest(const QByteArray& bytes, QStringList& files) {
    const qsizetype known = qMin(bytes.size(), Header.size());
    if (bytes.first(known) != Header.first(known))
        return Parse::Refused;
    if (bytes.size() < Header.size() + 4)
        return Parse::Incomplete;
    const auto byte = [&](int i) {
        return quint32(uchar(bytes[Header.size() + i]));
    };
    const quint32 size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (size > MaxPayloadBytes)
        return Parse::Refused;
    if (bytes.size() < Header.size() + 4 + qsizetype(size))
        return Parse::Incomplete;
    if (bytes.size() > Header.size() + 4 + qsizetype(size))
        return Parse::Refused;
    const QByteArray payload = bytes.sliced(Header.size() + 4);
    if (!payload.isEmpty() && !payload.endsWith('\0'))
        return Parse::Refused;
    for (const QByteArray& file : payload.split('\0')) {
        if (!file.isEmpty())
            files.append(QString::fromUtf8(file));
    }
    return Parse::Complete;
}

// An exclusive lock on a file, held until it goes or the process ends (the system then lets it go, so a
// killed start leaves none behind). Unlike QLockFile it writes nothing, so it waits for no disk.
class FileLock {
public:
    FileLock(const QString& path, int timeoutMs)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0)
            return;
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && waited < timeoutMs; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~FileLock() { unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    void unlock() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// One connection of a later start: its request gathered as it arrives, answered once whole.
class Connection : public QObject {
public:
    Connection(int socket, SingleInstance* instance, std::function<void(const QStringList&)> handed)
        : QObject(instance)
        , socket_(socket)
        , notifier_(socket, QSocketNotifier::Read)
        , handed_(std::move(handed)) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Connection::take);
    }
    ~Connection() override { UnixSocket::close(socket_); }

private:
    void take() {
        bool ended = false;
        request_ += UnixSocket::readAvailable(socket_, &ended);
        QStringList files;
        const Parse parse = parseRequest(request_, files);
        if (parse == Parse::Complete) {
            // One byte into a connection that has sent all it had: the socket's buffer takes it at once.
            UnixSocket::writeAll(socket_, QByteArray(1, Answer), 0);
            notifier_.setEnabled(false);
            deleteLater();
            handed_(files);
        } else if (parse == Parse::Refused || ended) {
            notifier_.setEnabled(false);
            deleteLater();
        }
    }

    int socket_;
    QSocketNotifier notifier_;
    std::function<void(const QStringList&)> handed_;
    QByteArray request_;
};

} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath) {}

SingleInstance::~SingleInstance() {
    if (listening_ < 0)
        return;
    notifier_.reset();
    UnixSocket::close(listening_);
    QFile::remove(socketPath_);
}

QString SingleInstance::userSocketPath() {
    const QByteArray name = QCryptographicHash::hash(settingsFileName(QStringLiteral("Vocalibrum")).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("vocalibrum-") + QString::fromLatin1(name));
}

bool SingleInstance::handOver(const QStringList& files, int answerTimeoutMs) {
    // Two starts at once: one of them finds the other listening, never both nobody.
    FileLock lock(socketPath_ + QStringLiteral(".lock"), 10000);

    const int socket = UnixSocket::connectTo(socketPath_, 5000);
    if (socket >= 0) {
        lock.unlock();
        // The window answers from its event loop: at once, or once its startup has run.
        const bool taken = UnixSocket::writeAll(socket, request(files), answerTimeoutMs) &&
                           UnixSocket::readSome(socket, answerTimeoutMs).startsWith(Answer);
        UnixSocket::close(socket);
        if (taken)
            return true;
        std::fputs("vocalibrum: окно программы не ответило, открывается ещё одно\n", stderr);
        return false;
    }
    // A socket left behind by a window that ended without closing it.
    QFile::remove(socketPath_);
    QString error;
    listening_ = UnixSocket::listenAt(socketPath_, &error);
    if (listening_ < 0) {
        std::fprintf(stderr, "vocalibrum: %s: %s\n", qPrintable(socketPath_), qPrintable(error));
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::takeConnections);
    return false;
}

void SingleInstance::takeConnections() {
    for (int socket; (socket = UnixSocket::acceptNext(listening_)) >= 0;)
        new Connection(socket, this, [this](const QStringList& files) { emit filesHanded(files); });
}
