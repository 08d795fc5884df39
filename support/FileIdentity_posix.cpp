// SPDX-License-Identifier: MIT
#include "support/FileIdentity.h"

#include <sys/stat.h>

std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return TFileIdentity{static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
}
