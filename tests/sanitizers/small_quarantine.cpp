// Linked into the memory test of the sanitized build. The test measures the growth of resident memory,
// its own and its engine host's, which ASan's quarantine of freed blocks (256 MB by default) would fill
// by itself; a small one keeps the measurement meaningful and still catches the use of a block just
// freed.

#include <cstdlib>
#include <string>

namespace {

constexpr const char* SmallQuarantine = "quarantine_size_mb=4";

// For the child processes (the engine host), which read ASAN_OPTIONS when they start.
__attribute__((constructor)) void passSmallQuarantineOn() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options && *options ? std::string(options) + ':' : std::string();
    setenv("ASAN_OPTIONS", (value + SmallQuarantine).c_str(), 1);
}

} // namespace

// For this process; options in ASAN_OPTIONS come after these and win.
extern "C" const char* __asan_default_options() {
    return SmallQuarantine;
}
