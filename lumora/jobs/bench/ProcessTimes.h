// SPDX-License-Identifier: MIT
#pragma once

#include <sys/resource.h>

/// Processor seconds (user and system) used so far by this process (RUSAGE_SELF) or by its ended children
/// (RUSAGE_CHILDREN): on a machine shared with other work a fairer measure than the clock.
inline double ProcessorSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
