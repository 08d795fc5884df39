// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The few facts that only the operating system can give; one source file per system implements them.

/// Login name of the user who runs the program; empty on failure.
QString platformUserName();

/// Readable text of the running system's version; empty when it cannot be found out.
QString platformVersionText();
