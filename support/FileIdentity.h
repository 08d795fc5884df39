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
