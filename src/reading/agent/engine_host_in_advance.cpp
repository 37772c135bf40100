/*
 * Spawns an engine host at construction and holds it until take() hands it over or the destructor
 * ends it.
 */
#include "reading/agent/engine_host_in_advance.h"

EngineHostInAdvance::EngineHostInAdvance(const QString& program, int socketBuffer)
    : program_(program)
    , socketBuffer_(socketBuffer)
    , host_(spawnEngineHost(program, socketBuffer)) {}

EngineHostInAdvance::~EngineHostInAdvance() {
    if (host_)
        endEngineHost(*host_);
}

std::optional<SpawnedEngineHost> EngineHostInAdvance::take(const QString& program, int socketBuffer) {
    if (!host_ || program != program_ || socketBuffer != socketBuffer_)
        return std::nullopt;
    // Swapping leaves host_ empty; a moved-from optional would still hold a value, and the
    // destructor would end the taken host.
    std::optional<SpawnedEngineHost> taken;
    taken.swap(host_);
    return taken;
}
