#pragma once

#include "reading/agent/engine_host_spawn.h"

#include <QString>
#include <optional>

// The engine host started while the window is built, for the engine to take when it starts: the host's
// own start (the engine and its data loaded, its first answer) is then over before the window's first
// show, which otherwise waited on the display while the host started beside it. Taken at most once;
// ended with this object when never taken.
class EngineHostInAdvance {
public:
    EngineHostInAdvance(const QString& program, int socketBuffer);
    ~EngineHostInAdvance();
    EngineHostInAdvance(const EngineHostInAdvance&) = delete;
    EngineHostInAdvance& operator=(const EngineHostInAdvance&) = delete;

    // The host, when it runs the program asked for with the same socket buffer; none after that.
    std::optional<SpawnedEngineHost> take(const QString& program, int socketBuffer);
    // The host's process while it waits to be taken; -1 when there is none.
    qint64 pid() const { return host_ ? host_->pid : -1; }

private:
    QString program_;
    int socketBuffer_;
    std::optional<SpawnedEngineHost> host_;
};
