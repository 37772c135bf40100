// Linked into every executable of the sanitized build. With AddressSanitizer present, gcc's
// UndefinedBehaviorSanitizer runs as its plugin and ignores log_path in UBSAN_OPTIONS: its reports go
// to stderr, where a child process's report (the engine host, a helper started by a test) is lost
// with the child. VOCALIBRUM_UBSAN_LOG gives its reports a file prefix as ASan's log_path does, so
// that scripts/test sees every report of every process.

#include <cstdlib>
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void setUbsanReportPath() {
    const char* path = std::getenv("VOCALIBRUM_UBSAN_LOG");
    if (!path || !*path)
        return;
    // The symbol is in both runtimes; only the one of libubsan itself reaches its reports.
    void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!ubsan)
        return;
    using SetReportPath = void (*)(const char*);
    if (auto set = reinterpret_cast<SetReportPath>(dlsym(ubsan, "__sanitizer_set_report_path")))
        set(path);
    dlclose(ubsan);
}

} // namespace
