// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// The registry key the installation of the main program writes and the updater reads.
inline const QString kProductRegistryKey = QStringLiteral("SOFTWARE\\Brasko\\LumoraTool");

/// Where the updater looks for updates, as the registry holds it (each value trimmed, empty when missing).
struct TUpdateSettings {
    QString UpdateUrl; ///< address of the update folder on the server
    QString UpdateIni; ///< file name of the manifest in that folder
    QString ProgName;  ///< file name of the main program in the updater's folder
    QString UpdateKey; ///< base64 line of the minisign public key that signs the manifests
};

/// Reads the four values of kProductRegistryKey for the current user.
TUpdateSettings ReadUpdateSettings();
