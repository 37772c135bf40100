#pragma once

#include <QByteArray>
#include <QString>

// Local stream sockets through the system's own calls, so the program links no network library for
// its one socket. Every socket made here is non-blocking and closed on exec; the waits are the calls'.
namespace UnixSocket {

// A socket connected to path within timeoutMs, or -1: nothing listens there (no file, or a file left by
// a process that ended), or the listener did not take the connection in time.
int connectTo(const QString& path, int timeoutMs);

// A socket listening at path, its file its owner's alone from the start; -1 with *error set.
int listenAt(const QString& path, QString* error);

// A connection waiting on a listening socket, or -1 when none waits.
int acceptNext(int listening);

// Writes all of bytes within timeoutMs.
bool writeAll(int socket, const QByteArray& bytes, int timeoutMs);

// What has arrived, without waiting; sets *ended once the peer has closed its side (or it failed).
QByteArray readAvailable(int socket, bool* ended);

// Waits up to timeoutMs for what arrives first; empty when nothing came, the peer closed or it failed.
QByteArray readSome(int socket, int timeoutMs);

void close(int socket);

} // namespace UnixSocket
