#pragma once

#include <QString>
#include <optional>

// An engine host process and the program's end of the socket that is the host's stdin and stdout.
struct SpawnedEngineHost {
    int fd = -1;
    qint64 pid = -1;
};

// Starts the host executable with a socket buffer of socketBuffer bytes each way (the system may give
// less); none when it cannot be started.
std::optional<SpawnedEngineHost> spawnEngineHost(const QString& program, int socketBuffer);

// Closes the socket and ends the host: it ends by itself once its input closes, but one that hangs in
// the engine is killed. Waits for it.
void endEngineHost(SpawnedEngineHost& host);
