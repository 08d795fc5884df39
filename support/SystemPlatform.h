// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The few facts that only the operating system can give; one source file per system implements them.

/// Login name of the user who runs the program; empty on failure.
QString platformUserName();

/// Readable text of the running system's version; empty when it cannot be found out.
QString platformVersionText();

/// The system's own message for an error number in German; empty when the system has no German text
/// for it (no German message catalogue installed, or an unknown number).
QString platformGermanErrorMessage(int errorNumber);
