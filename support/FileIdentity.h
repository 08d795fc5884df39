// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

/// Which file-system object a path leads to: two paths with the same identity reach the same folder, for
/// example a folder and a symbolic link to it.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Object = 0; ///< the object's number on its device (inode)

    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

/// The identity of what `path` leads to, symbolic links followed; nothing when it cannot be looked up.
std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& path);

/// Which object and which version of its content: a file whose content changed, even within one second
/// and at the same size, or that was replaced by another under the same name, has another version.
struct TFileVersion {
    TFileIdentity Identity;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0; ///< last change of the content, nanoseconds since 1970
    std::int64_t ChangedNs = 0;  ///< last change of the content or the object's status (rename, rights)

    friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

/// The version of the regular file `path` leads to (symbolic links followed); nothing when it cannot be
/// looked up or is no regular file.
std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& path);
