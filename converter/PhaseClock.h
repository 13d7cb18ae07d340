#pragma once
// Wall clock for the printed phase timings: seconds as a double; only the
// difference of two readings means anything.

#include <chrono>

inline double wallClockSeconds() {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
