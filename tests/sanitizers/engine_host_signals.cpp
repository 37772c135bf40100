// Linked into the engine host of the sanitized build. The speech engine library is not instrumented, and
// tests make it crash on purpose (a voice it accepts but cannot speak). Under ASan's own signal handler
// such a crash became a report and a plain exit(1), which the host's callers take for a host that never
// started; without it the host dies by the signal, as in the plain build, and is treated as a crash.
// A fault in the host's own instrumented code is still reported by the checks that find it.

extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}
