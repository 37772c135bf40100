/*
 * Wraps the system's AF_UNIX stream calls so that callers handle plain descriptors and a failure
 * comes back as a return value. connectTo, listenAt and acceptNext hand out a descriptor that the
 * caller then owns and gives back through close. Since the sockets never block, writeAll and
 * readSome try the transfer first and sleep in wait only when the system has nothing to take or
 * give. No state is kept between calls.
 */
#include "platform/unix_socket.h"

#include "core/system_error_text.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The name is measured in encoded bytes, not characters, and must leave room for a terminating
// zero, which the cleared structure supplies: with a 108-byte sun_path, 107 bytes fit and 108 are
// refused.
bool fillAddress(const QString& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

int newSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Waits for events on the socket until the deadline; false when it passed first.
bool wait(int socket, short events, const QDeadlineTimer& deadline) {
    // An interrupted poll starts again with only the time still left, so repeated signals can't
    // stretch the wait. An error or hang-up on the socket also counts as ready; the caller's next
    // call on the socket then tells which it was.
    for (;;) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, int(qMin<qint64>(deadline.remainingTime(), 1 << 30)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

int UnixSocket::connectTo(const QString& path, int timeoutMs) {
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    const int socket = newSocket();
    if (socket < 0)
        return -1;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return socket;
    // A listener whose queue is full takes the connection when it has room.
    if (errno == EAGAIN || errno == EINPROGRESS) {
        if (wait(socket, POLLOUT, QDeadlineTimer(timeoutMs))) {
            int error = 0;
            socklen_t size = sizeof(error);
            if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                return socket;
        }
    }
    ::close(socket);
    return -1;
}

// bind makes the file itself and fails when the path already exists, so a file left by an earlier
// process has to be gone before this call.
int UnixSocket::listenAt(const QString& path, QString* error) {
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        *error = QStringLiteral("слишком длинный путь");
        return -1;
    }
    const int socket = newSocket();
    if (socket < 0) {
        *error = systemErrorText(errno);
        return -1;
    }
    // The file is made with the process's mask: this one leaves it to its owner alone, with no moment
    // in which another user could connect.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // Kept at once, before a later call can change errno.
    const int bindError = errno;
    ::umask(mask);
    if (!bound || ::listen(socket, SOMAXCONN) != 0) {
        *error = systemErrorText(bound ? errno : bindError);
        ::close(socket);
        return -1;
    }
    return socket;
}

int UnixSocket::acceptNext(int listening) {
    for (;;) {
        // An accepted socket doesn't inherit the listener's flags on Linux, so both are asked for
        // again.
        const int socket = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket >= 0 || errno != EINTR)
            return socket;
    }
}

bool UnixSocket::writeAll(int socket, const QByteArray& bytes, int timeoutMs) {
    // One deadline covers the whole transfer, not each piece. If send takes 4096 of 10000 bytes,
    // the next one starts at offset 4096 with 5904 to go. After false, part of the bytes may
    // already have gone out.
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::send(socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            if (!wait(socket, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

QByteArray UnixSocket::readAvailable(int socket, bool* ended) {
    QByteArray bytes;
    *ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got > 0) {
            bytes.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        *ended = got == 0 || errno != EAGAIN;
        return bytes;
    }
}

// Returns whatever has arrived, which may be only part of what the peer is sending, so a caller
// expecting a whole message must go on reading.
QByteArray UnixSocket::readSome(int socket, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        bool ended = false;
        const QByteArray bytes = readAvailable(socket, &ended);
        if (!bytes.isEmpty() || ended || !wait(socket, POLLIN, deadline))
            return bytes;
    }
}

void UnixSocket::close(int socket) {
    if (socket >= 0)
        ::close(socket);
}
