#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Milliseconds on the monotonic clock, comparable between processes.
double monotonicMs();

// A program started from the benchmark, as a user starts it: exec'd with its own environment. Killed
// (SIGKILL, so that it writes nothing back) when this goes.
class StartedProgram {
public:
    // environment: NAME=value entries added to this process's own.
    StartedProgram(const QString& program, const QStringList& arguments, const QStringList& environment);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // When exec was asked for.
    double startedAtMs() const { return startedAt_; }
    pid_t pid() const { return pid_; }
    // Whether it is still running (not ended by itself).
    bool running();

private:
    pid_t pid_ = -1;
    double startedAt_ = 0;
};
