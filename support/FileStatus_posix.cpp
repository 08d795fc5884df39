// SPDX-License-Identifier: MIT
#include "support/FileStatus.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the path only to get a descriptor for fsync; O_NOFOLLOW makes a link at the end fail to
// open and O_DIRECTORY demands a folder, and only the fsync result decides the answer.
bool syncPath(const std::filesystem::path& path, int extraFlags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::optional<TFileStatus> FileStatusOf(const std::filesystem::path& path, TLinkHandling links) {
    struct stat status {};
    const int result =
        links == TLinkHandling::Follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) {
        return std::nullopt;
    }
    return TFileStatus{S_ISREG(status.st_mode), S_ISLNK(status.st_mode),
                       static_cast<std::uint64_t>(status.st_size),
                       static_cast<std::int64_t>(status.st_mtim.tv_sec)};
}

bool SetModificationTime(const std::filesystem::path& file, std::int64_t seconds) {
    // UTIME_OMIT leaves the access time as it is; the modification time gets whole seconds and
    // zero nanoseconds.
    const std::array<timespec, 2> times{timespec{0, UTIME_OMIT}, timespec{static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, file.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) == 0;
}

bool SyncFileAndFolder(const std::filesystem::path& file) {
    // A bare name like "out.zip" has an empty parent, so the current folder "." is synced.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const bool fileSynced = syncPath(file, O_NOFOLLOW);
    // Both flushes always run, the file first, so a failed file flush does not skip the folder.
    return syncPath(folder, O_DIRECTORY) && fileSynced;
}
