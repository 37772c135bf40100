#include "reading/agent/engine_host_spawn.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::optional<SpawnedEngineHost> spawnEngineHost(const QString& program, int socketBuffer) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return std::nullopt;
    for (int fd : sockets) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &socketBuffer, sizeof socketBuffer);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &socketBuffer, sizeof socketBuffer);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    // Only the socket and stderr: a pipe another thread is making for its own child (the session bus
    // library starting a bus, say) is not close-on-exec yet, and a host holding its end would keep
    // that child's reader waiting for as long as the host lives.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // In its own folder: a host started before the program moves to its folder holds no other.
    const QFileInfo executable(program);
    const QByteArray folder = QFile::encodeName(executable.absolutePath());
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    const QByteArray path = QFile::encodeName(executable.absoluteFilePath());
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    if (failed != 0) {
        close(sockets[0]);
        return std::nullopt;
    }
    return SpawnedEngineHost{sockets[0], pid};
}

void endEngineHost(SpawnedEngineHost& host) {
    if (host.fd >= 0)
        close(host.fd);
    host.fd = -1;
    if (host.pid > 0) {
        ::kill(pid_t(host.pid), SIGKILL);
        waitpid(pid_t(host.pid), nullptr, 0);
    }
    host.pid = -1;
}
