// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

// The few facts that only the operating system can give; one source file per system implements them.

/// Login name of the user who runs the program; empty on failure.
QString platformUserName();

/// Readable text of the running system's version; empty when it cannot be found out.
QString platformVersionText();

/// The system's own message for an error number in German; empty when the system has no German text
/// for it (no German message catalogue installed, or an unknown number).
QString platformGermanErrorMessage(int errorNumber);

/// A reading of the local clock (the system's time zone), in the parts QDate and QTime give.
struct TLocalClock {
    int Year = 0;
    int Month = 0; ///< 1 to 12
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0; ///< 0 to 60 (a leap second where the zone counts them)
};

/// Last write time of what `path` names, to the nanosecond the system keeps; nothing for a folder or when
/// nothing can be found at the path.
std::optional<std::chrono::system_clock::time_point> platformLastWriteTime(const QString& path);

/// The local clock reading of an instant (seconds since the epoch) in the time zone as of the last
/// platformReloadTimeZone; nothing when the system cannot convert the instant.
std::optional<TLocalClock> platformLocalClock(std::int64_t secondsSinceEpoch);

/// Reads the system's time zone again, so that a zone changed since (TZ) applies to platformLocalClock.
void platformReloadTimeZone();
