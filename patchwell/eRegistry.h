// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// The root keys the updater reads below.
enum class TRegistryRoot { CurrentUser };

/// Reads string values of the per-user registry. On Windows that is the user's registry; on other
/// systems it is the ini file "Brasko/Registry.ini" in the user's configuration folder
/// ($XDG_CONFIG_HOME, usually ~/.config), one section per key path (e.g. [SOFTWARE\Brasko\LumoraTool]),
/// value names compared without case as the registry does.
class TeRegistry {
public:
    /// The string value `name` of the key `keyPath` below `root`; empty when the key or value is missing
    /// or cannot be read. Nothing is ever created.
    QString ReadRegString(TRegistryRoot root, const QString& keyPath, const QString& name) const;
};

/// Where the ini file that stands in for the registry lies on systems without one; empty on Windows.
QString RegistryFilePath();
