// SPDX-License-Identifier: MIT
#include "support/FileIdentity.h"

#include <sys/stat.h>

// stat follows symbolic links, so a link and the folder it points at give the same device and
// inode pair; any failed lookup, such as a missing path or a denied search right, gives nothing.
std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // Joins whole seconds and the nanosecond part into one count, for example 5 s and 250 ns give
    // 5000000250.
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return TFileVersion{
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
        static_cast<std::int64_t>(status.st_size),
        nanoseconds(status.st_mtim),
        nanoseconds(status.st_ctim)};
}
