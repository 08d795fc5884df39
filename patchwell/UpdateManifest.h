// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The update manifest as the server sends it, read without any request. Its text comes from outside: it is
// read with the ini rules of the platform (hexadecimal numbers too) and nothing of it is trusted as a path.

/// One file a manifest lists.
struct TManifestFile {
    QString Name;
    QString Path;      ///< the relative folder with a trailing backslash, or empty
    QByteArray Sha256; ///< 32 bytes; empty when the manifest gives no valid digest
    bool Start = false;
};

/// What a manifest says.
struct TUpdateManifest {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
    QString SetupName; ///< "Setup"/"Name"; empty for an update of single files
    QByteArray SetupSha256;
    bool SetupStart = false;
    /// The sections File001, File002, ... up to the first one that is missing or has no keys.
    std::vector<TManifestFile> Files;
    /// The whole text as lines; the news follow the line "[NEW]".
    QStringList Lines;
};

/// Reads a manifest's bytes (UTF-8, else Latin-1; CR LF, LF or CR line ends).
TUpdateManifest ReadUpdateManifest(const QByteArray& bytes);

/// The first of `files` whose name or folder could lead out of the program folder, into the working
/// folder `workFolderName`, or to a place an earlier entry takes already; nullptr when there is none.
const TManifestFile* FirstRefusedFile(const std::vector<TManifestFile>& files, const QString& workFolderName);
