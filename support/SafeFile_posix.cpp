// SPDX-License-Identifier: MIT
#include "support/SafeFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Linux gives up after 40 links in a row; a longer chain is a loop for us as well.
constexpr int kMaxLinkHops = 40;

// The temporary file's name: a fixed length of our own, so that a target name near the length limit
// still gets one. mkostemps fills the six X with letters and digits.
constexpr std::string_view kTemporaryPrefix = ".lumora-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryRandom = 6;

bool isTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryRandom + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(kTemporaryPrefix.size(), kTemporaryRandom);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

/// The path that a chain of symbolic links at `path` ends in; `path` itself when it is no link.
bool resolveLinks(const fs::path& path, fs::path* resolved, int* errorNumber) {
    fs::path current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            // A missing file is written where its name says; lstat's own errors show up when it is opened.
            *resolved = current;
            return true;
        }
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            *errorNumber = errno;
            return false;
        }
        const fs::path destination(std::string(buffer.data(), static_cast<std::size_t>(length)));
        current = destination.is_absolute() ? destination : current.parent_path() / destination;
    }
    *errorNumber = ELOOP;
    return false;
}

/// False (ELOOP) when a symbolic link has been put at `target` since it was looked at. rename() would
/// replace the link itself and never write through it; refusing keeps whoever planted it from learning
/// anything and keeps the link as it is.
bool stillNoLink(const fs::path& target, int* errorNumber) {
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        *errorNumber = ELOOP;
        return false;
    }
    return true;
}

/// The process's file creation mask, read without changing it (umask() would, for every thread).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    return 022;
}

fs::path folderOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

/// Makes a finished rename survive a power cut; file systems that cannot sync a folder say so, and that is
/// no reason to report the written file as lost.
void syncFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

/// Renames without replacing. Where the file system lacks the kernel's no-replace rename, a hard link does
/// the same atomically; only where neither exists (FAT media) the name is checked just before the rename.
int renameNoReplace(const fs::path& source, const fs::path& target) {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (link(source.c_str(), target.c_str()) == 0) {
        unlink(source.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return errno;
    }
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0) {
        return EEXIST;
    }
    return rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

} // namespace

struct TSafeFile::TState {
    fs::path destination; ///< where the bytes go: the target, or the end of its link chain
    fs::path temporary;
    int fd = -1;
    int lockFd = -1;           ///< keeps the temporary file's lock from the close of fd until it is in place
    bool replacesFile = false; ///< a regular file of that name exists and gives its mode and owner
    struct stat replaced {};
    bool hasSourceAttributes = false; ///< TakeAttributesFrom() was called
    struct stat source {};
};

TSafeFile::TSafeFile(fs::path target, TReplace replace) : mTarget(std::move(target)), mReplace(replace) {}

TSafeFile::~TSafeFile() {
    discard();
}

bool TSafeFile::fail(int errorNumber) {
    if (mErrorNumber == 0) {
        mErrorNumber = errorNumber != 0 ? errorNumber : EIO;
    }
    discard();
    return false;
}

void TSafeFile::discard() {
    if (!mState) {
        return;
    }
    if (mState->fd >= 0) {
        close(mState->fd);
    }
    if (!mState->temporary.empty()) {
        unlink(mState->temporary.c_str());
    }
    if (mState->lockFd >= 0) {
        close(mState->lockFd);
    }
    mState.reset();
}

bool TSafeFile::Open() {
    if (mState || mErrorNumber != 0) {
        return fail(EINVAL);
    }
    auto state = std::make_unique<TState>();
    struct stat existing {};
    const bool taken = lstat(mTarget.c_str(), &existing) == 0;
    if (taken && mReplace != TReplace::Allowed && S_ISLNK(existing.st_mode)) {
        return fail(ELOOP);
    }
    if (taken && mReplace == TReplace::Never) {
        return fail(EEXIST);
    }
    int errorNumber = 0;
    if (mReplace != TReplace::Allowed) {
        state->destination = mTarget;
    } else if (!resolveLinks(mTarget, &state->destination, &errorNumber)) {
        return fail(errorNumber);
    }
    if (lstat(state->destination.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return fail(EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            return fail(EINVAL); // devices and pipes are not replaced by a file
        }
        state->replacesFile = true;
        state->replaced = existing;
    }

    // mkostemps creates the file exclusively with mode 0600, so nobody reads the bytes before they are ours.
    std::string pattern =
        (folderOf(state->destination) /
         (std::string(kTemporaryPrefix) + std::string(kTemporaryRandom, 'X') + std::string(kTemporarySuffix)))
            .string();
    state->fd = mkostemps(pattern.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
    if (state->fd < 0) {
        return fail(errno);
    }
    state->temporary = pattern;
    // The lock says the file is in the making: RemoveLeftoverTemporaryFiles passes it over. Where the file
    // system has no locks, nothing is ever taken for a leftover either.
    flock(state->fd, LOCK_EX | LOCK_NB);
    mState = std::move(state);
    return true;
}

bool TSafeFile::Write(std::string_view bytes) {
    if (!mState) {
        return fail(mErrorNumber != 0 ? mErrorNumber : EBADF);
    }
    while (!bytes.empty()) {
        const ssize_t written = write(mState->fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return fail(written < 0 ? errno : ENOSPC);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool TSafeFile::TakeAttributesFrom(const fs::path& source) {
    if (!mState) {
        return fail(mErrorNumber != 0 ? mErrorNumber : EBADF);
    }
    if (stat(source.c_str(), &mState->source) != 0) {
        return fail(errno);
    }
    mState->hasSourceAttributes = true;
    return true;
}

bool TSafeFile::Commit() {
    if (!mState) {
        return fail(mErrorNumber != 0 ? mErrorNumber : EBADF);
    }
    TState& state = *mState;
    if (state.hasSourceAttributes) {
        const std::array<timespec, 2> times{state.source.st_atim, state.source.st_mtim};
        if (fchmod(state.fd, state.source.st_mode & 0777) != 0 || futimens(state.fd, times.data()) != 0) {
            return fail(errno);
        }
    } else if (state.replacesFile) {
        // Owner first: changing it clears set-id bits, which the mode then puts back. Only root may give a
        // file away, so for everyone else the new file stays theirs, as any editor's save does.
        if ((state.replaced.st_uid != geteuid() || state.replaced.st_gid != getegid()) &&
            fchown(state.fd, state.replaced.st_uid, state.replaced.st_gid) != 0 && errno != EPERM) {
            return fail(errno);
        }
        if (fchmod(state.fd, state.replaced.st_mode & 07777) != 0) {
            return fail(errno);
        }
    } else if (fchmod(state.fd, 0666 & ~currentUmask()) != 0) {
        return fail(errno);
    }
    if (mKeepPrivate && fchmod(state.fd, 0600) != 0) {
        return fail(errno);
    }
    if (fsync(state.fd) != 0) {
        return fail(errno);
    }
    // The lock belongs to the open file, which the duplicate keeps open until the file is in place.
    state.lockFd = fcntl(state.fd, F_DUPFD_CLOEXEC, 0);
    const int fd = state.fd;
    state.fd = -1;
    if (close(fd) != 0) {
        return fail(errno);
    }

    int errorNumber = 0;
    if (mReplace == TReplace::Never) {
        errorNumber = renameNoReplace(state.temporary, state.destination);
        if (errorNumber != 0) {
            return fail(errorNumber);
        }
    } else if (mReplace == TReplace::AllowedNoFollow && !stillNoLink(state.destination, &errorNumber)) {
        return fail(errorNumber);
    } else if (rename(state.temporary.c_str(), state.destination.c_str()) != 0) {
        return fail(errno);
    }
    state.temporary.clear();
    syncFolder(folderOf(state.destination));
    discard();
    return true;
}

bool WriteFileSafely(const fs::path& target, std::string_view bytes, TReplace replace, int* errorNumber) {
    TSafeFile file(target, replace);
    const bool written = file.Open() && file.Write(bytes) && file.Commit();
    if (errorNumber) {
        *errorNumber = file.ErrorNumber();
    }
    return written;
}

namespace {

bool copyInto(const fs::path& source, TSafeFile& file, int* errorNumber) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *errorNumber = errno;
        return false;
    }
    struct stat info {};
    bool copied = fstat(in, &info) == 0;
    if (copied && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        copied = false;
    }
    if (!copied) {
        *errorNumber = errno;
        close(in);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *errorNumber = errno;
            copied = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!file.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            *errorNumber = file.ErrorNumber();
            copied = false;
            break;
        }
    }
    close(in);
    return copied;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

bool CopyFileSafely(const fs::path& source, const fs::path& target, TReplace replace, int* errorNumber) {
    int error = 0;
    if (sameFile(source, target)) {
        error = replace == TReplace::Never ? EEXIST : EINVAL;
    } else {
        TSafeFile file(target, replace);
        if (!file.Open() || !file.TakeAttributesFrom(source)) {
            error = file.ErrorNumber();
        } else if (copyInto(source, file, &error) && !file.Commit()) {
            error = file.ErrorNumber();
        }
    }
    if (errorNumber) {
        *errorNumber = error;
    }
    return error == 0;
}

bool MoveFileNoReplace(const fs::path& source, const fs::path& target, int* errorNumber) {
    int error = renameNoReplace(source, target);
    if (error == EXDEV && CopyFileSafely(source, target, TReplace::Never, &error)) {
        if (unlink(source.c_str()) != 0) {
            // Two copies would leave the user guessing which is the photo; undo the copy instead.
            error = errno;
            unlink(target.c_str());
        }
    }
    if (errorNumber) {
        *errorNumber = error;
    }
    return error == 0;
}

std::vector<fs::path> RemoveLeftoverTemporaryFiles(const fs::path& folder) {
    std::vector<fs::path> removed;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return removed;
    }
    const int folderFd = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!isTemporaryName(name)) {
            continue;
        }
        const int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat opened {};
        struct stat named {};
        // Held by nobody, the user's own, and still the file of that name when it goes.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            unlinkat(folderFd, entry->d_name, 0) == 0) {
            removed.push_back(folder / std::string(name));
        }
        close(fd);
    }
    closedir(listing);
    return removed;
}
