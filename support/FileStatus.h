// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// What the programs ask the file system about a file besides its contents, for code that works beside a
// library writing the file itself (the zip packer beside libzip).

/// Whether a question about a path follows a symbolic link at its end.
enum class TLinkHandling { Follow, DoNotFollow };

/// What a path leads to.
struct TFileStatus {
    bool RegularFile = false;
    bool SymbolicLink = false; ///< only when asked with TLinkHandling::DoNotFollow
    std::uint64_t Size = 0;
    std::int64_t ModifiedSeconds = 0; ///< since 1970-01-01 UTC
};

/// The status of `path`; nothing when it does not exist or cannot be looked up.
std::optional<TFileStatus> FileStatusOf(const std::filesystem::path& path, TLinkHandling links);

/// Sets the modification time of `file` itself (a link is not followed), whole seconds since 1970-01-01
/// UTC; the access time stays. False when it could not be set.
bool SetModificationTime(const std::filesystem::path& file, std::int64_t seconds);

/// Flushes `file` (not through a link) and its folder's entry for it to the disk, so that a file another
/// library finished and renamed into place survives a power cut. False when either flush failed.
bool SyncFileAndFolder(const std::filesystem::path& file);
