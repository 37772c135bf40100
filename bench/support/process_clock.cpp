/*
 * Launches a program with posix_spawn and follows it through pid_, which is positive only while
 * there is a child to reap. The constructor sets it on success, running() clears it once the child
 * has ended, and the destructor kills and reaps a child still held.
 */
#include "support/process_clock.h"

#include <QFile>
#include <QProcessEnvironment>

#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

StartedProgram::StartedProgram(const QString& program, const QStringList& arguments,
                               const QStringList& environment) {
    QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Split at the first "=", so "A=b=c" gives A the value "b=c"; a name already in the
        // environment is replaced.
        const qsizetype equals = entry.indexOf(u'=');
        merged.insert(entry.left(equals), entry.mid(equals + 1));
    }
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : merged.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> argv, envp;
    // argv and envp only point into these arrays, which must outlive the spawn call.
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);
    startedAt_ = monotonicMs();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
}

StartedProgram::~StartedProgram() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool StartedProgram::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The child is reaped and its pid may be reused, so forgetting it keeps the destructor
        // from killing another process.
        pid_ = -1;
        return false;
    }
    return true;
}
