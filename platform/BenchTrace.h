#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tindral::trace {

// Timing marks for the benchmarks in bench/: with TINDRAL_BENCH_TRACE=1 in the environment,
// each mark prints one line to standard error,
//   trace <name> <monotonic seconds>
// on the system's monotonic clock (the one a benchmark script reads as time.monotonic()),
// so that a script can pair a cause with what followed it across threads and processes.
// Without it a mark is one test of a flag read once. Safe from any thread.

inline bool enabled()
{
    static const bool on = [] {
        const char* value = std::getenv("TINDRAL_BENCH_TRACE");
        return value && value[0] == '1' && value[1] == '\0';
    }();
    return on;
}

namespace detail {
inline void print(const char* name)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // One write per line, so that lines from different threads do not interleave.
    std::fprintf(stderr, "trace %s %lld.%09ld\n", name, static_cast<long long>(now.tv_sec), now.tv_nsec);
}
} // namespace detail

inline void mark(const char* name)
{
    if (enabled()) [[unlikely]]
        detail::print(name);
}

} // namespace tindral::trace
