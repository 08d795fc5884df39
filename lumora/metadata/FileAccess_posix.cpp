// SPDX-License-Identifier: MIT
#include "lumora/metadata/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by QueryFile and TReadOnlyFile::Open, so a path look-up and an open file report the same
// facts. The modification time keeps its nanoseconds and is converted to the system clock's own
// tick.
TFileFacts factsOf(const struct stat& info) {
    TFileFacts facts;
    facts.IsDirectory = S_ISDIR(info.st_mode);
    facts.Size = static_cast<std::int64_t>(info.st_size);
    facts.LastWrite =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return facts;
}

} // namespace

std::optional<TFileFacts> QueryFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link reports the file it points to. Any failure, not only
    // a missing path, gives an empty result.
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return factsOf(info);
}

std::optional<std::tm> LocalCalendarTime(std::chrono::system_clock::time_point when) {
    const std::time_t instant = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r fills the caller's std::tm instead of a shared static buffer, so concurrent
    // calls do not overwrite each other's result.
    if (localtime_r(&instant, &local) == nullptr) {
        return std::nullopt;
    }
    return local;
}

TReadOnlyFile::~TReadOnlyFile() {
    if (mHandle >= 0) {
        ::close(mHandle);
    }
}

bool TReadOnlyFile::Open(const std::string& path) {
    // Others may go on reading and writing: POSIX has no share modes to deny writers.
    mHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mHandle < 0) {
        return false;
    }
    struct stat info {};
    // A directory opens fine with O_RDONLY, so the type is checked on the open descriptor. The
    // check and the facts then describe the file that was actually opened.
    if (::fstat(mHandle, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    mFacts = factsOf(info);
    return true;
}

std::size_t TReadOnlyFile::Read(char* dst, std::size_t n) {
    std::size_t total = 0;
    // read may return fewer bytes than asked for. The loop goes on until n bytes arrive, end of
    // file (0) or an error; an EINTR interruption only retries.
    while (total < n && mHandle >= 0) {
        const ssize_t got = ::read(mHandle, dst + total, n - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

std::size_t TReadOnlyFile::ReadAt(std::int64_t offset, char* dst, std::size_t n) const {
    std::size_t total = 0;
    while (total < n && mHandle >= 0 && offset >= 0) {
        const ssize_t got =
            ::pread(mHandle, dst + total, n - total, static_cast<off_t>(offset) + static_cast<off_t>(total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}
