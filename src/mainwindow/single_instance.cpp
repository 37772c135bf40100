#include "mainwindow/single_instance.h"

#include "core/plain_ini.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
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

QByteArray Request(const QStringList& files) {
    QByteArray payload;
    for (const QString& file : files)
        payload += file.toUtf8() + '\0';
    const quint32 size = quint32(payload.size());
    const char length[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return Header + QByteArray(length, 4) + payload;
}

enum class Parse { Incomplete, Refused, Complete };

// A request that has arrived whole, as the files it names.
Parse ParseRequest(const QByteArray& bytes, QStringList& files) {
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

// A folder only its owner may enter: a socket made in it is the user's alone from the start.
bool IsPrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return info.isDir() && info.ownerId() == ::getuid() && (info.permissions() & others) == 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath() {
    const QSettings settings(PlainIni::Format(), QSettings::UserScope, QStringLiteral("Vocalibrum"),
                             QStringLiteral("Vocalibrum"));
    const QByteArray name =
        QCryptographicHash::hash(settings.fileName().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("vocalibrum-") + QString::fromLatin1(name));
}

bool SingleInstance::HandOver(const QStringList& files, int answerTimeoutMs) {
    // Two starts at once: one of them finds the other listening, never both nobody.
    FileLock lock(socketPath_ + QStringLiteral(".lock"), 10000);

    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(5000)) {
        lock.unlock();
        socket.write(Request(files));
        // The window answers from its event loop: at once, or once its startup has run.
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) {
            if (!socket.waitForReadyRead(answerTimeoutMs))
                break;
        }
        if (socket.bytesAvailable() > 0 && socket.read(1) == QByteArray(1, Answer))
            return true;
        std::fputs("vocalibrum: окно программы не ответило, открывается ещё одно\n", stderr);
        return false;
    }
    // A socket left behind by a window that ended without closing it.
    QLocalServer::removeServer(socketPath_);
    // In a private folder (the runtime folder is one) the socket needs no folder of its own to be made
    // the user's alone, which costs two writes to the disk.
    const bool privateFolder = IsPrivateFolder(QFileInfo(socketPath_).absolutePath());
    if (!privateFolder)
        server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_))
        std::fprintf(stderr, "vocalibrum: %s: %s\n", qPrintable(socketPath_),
                     qPrintable(server_.errorString()));
    else if (privateFolder)
        QFile::setPermissions(socketPath_, QFile::ReadOwner | QFile::WriteOwner);
    return false;
}

void SingleInstance::takeConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, request] {
            *request += socket->readAll();
            QStringList files;
            const Parse parse = ParseRequest(*request, files);
            if (parse == Parse::Incomplete)
                return;
            if (parse == Parse::Refused) {
                socket->abort();
                return;
            }
            socket->write(QByteArray(1, Answer));
            socket->flush();
            socket->disconnectFromServer();
            emit FilesHanded(files);
        });
    }
}
