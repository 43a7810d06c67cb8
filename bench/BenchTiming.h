#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

// Best of `runs` timings of `work` in seconds; `prepare` runs untimed before each (removing the last output).
// A run that fails ends the benchmark.
inline double bestTime(const std::function<bool()>& work, const std::function<void()>& prepare,
                       int runs = 5) {
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t = Clock::now();
        if (!work()) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t).count());
    }
    return best;
}

// A size field of /proc/self/status ("VmHWM: %ld", "VmRSS: %ld"), in KiB.
inline long statusKiB(const char* format) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, format, &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// The peak resident size of this process so far, in KiB.
inline long peakRssKiB() {
    return statusKiB("VmHWM: %ld");
}

// The resident size of this process now, in KiB.
inline long residentKiB() {
    return statusKiB("VmRSS: %ld");
}

// Starts peakRssKiB() over from the resident size now, so that it gives the peak of what follows.
inline bool resetPeakRss() {
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool done = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && done;
}
