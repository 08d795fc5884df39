// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TFileActions;

// Packing files into a zip archive (libzip): strongest deflate, some kinds of file stored as they are,
// with a password either the traditional zip encryption or AES-256. The archive is written beside its final
// name and takes that name only when it is complete; a failure or a cancel leaves an earlier archive as it
// was and no partial one.

/// The archive of a rename job: the zip folder (trimmed) with a separator, the zip name (trimmed), ".zip".
QString ArchivePath(const RenameOptions& options);

/// True for the extensions that are stored without compression (gif, png, zip, rar, gz, ...); JPEG files
/// are compressed.
bool IsStoredUncompressed(const std::filesystem::path& file);

/// The name of a file's entry: its file name, or with `storePaths` its absolute path without the root,
/// parts joined by "/" (relative, so unpacking never writes outside the folder it unpacks into).
std::string ZipEntryName(const std::filesystem::path& file, bool storePaths);

/// What to pack; the options come from the one job alone.
struct TPackRequest {
    std::filesystem::path Archive;
    std::vector<std::filesystem::path> Files; ///< in the order of the entries
    bool MoveIntoZip = false;                 ///< delete each file once the archive is complete and holds it
    bool StorePaths = false;
    bool Encrypt = false;
    QString Password;                                      ///< used only with Encrypt
    TZipEncryption Encryption = TZipEncryption::ZipCrypto; ///< used only with Encrypt
};

enum class TPackOutcome { Packed, Failed, Cancelled };

struct TPackResult {
    TPackOutcome Outcome = TPackOutcome::Failed;
    QString Error;            ///< why packing failed (German)
    QStringList DeleteErrors; ///< files packed but not deleted (MoveIntoZip)
};

/// Watching a packing run: the percentage done, and whether to stop.
struct TPackProgress {
    std::function<void(int percent)> Progress;
    std::function<bool()> Cancel;
};

/// Packs the files into the archive; an existing archive of that name is added to. Every file must exist
/// and every entry name must be new in the archive, or nothing is packed. Files are deleted (MoveIntoZip)
/// only after the archive was closed successfully and only those found in it with their full size. The
/// archive takes the modification time of its newest entry.
TPackResult PackFiles(const TPackRequest& request, TFileActions& actions, const TPackProgress& progress);
