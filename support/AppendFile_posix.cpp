// SPDX-License-Identifier: MIT
#include "support/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TAppendFile::~TAppendFile() {
    if (mFd >= 0) {
        Sync();
        close(mFd);
    }
}

bool TAppendFile::fail(int errorNumber) {
    if (mErrorNumber == 0) {
        mErrorNumber = errorNumber != 0 ? errorNumber : EIO;
    }
    return false;
}

bool TAppendFile::Open(const std::filesystem::path& path, TAppendOpen how) {
    if (mFd >= 0) {
        return fail(EBUSY);
    }
    int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    if (how == TAppendOpen::CreateNew) {
        flags |= O_CREAT | O_EXCL;
    }
    mFd = open(path.c_str(), flags, 0644);
    if (mFd < 0) {
        return fail(errno);
    }
    if (how == TAppendOpen::CreateNew) {
        // The new name must last as well: flush the folder that holds it.
        const int folder = open(path.has_parent_path() ? path.parent_path().c_str() : ".",
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    mLastSync = std::chrono::steady_clock::now();
    return true;
}

bool TAppendFile::Append(std::string_view bytes) {
    if (mFd < 0) {
        return fail(EBADF);
    }
    if (mErrorNumber != 0) {
        return false; // after a failure the file may end in a partial line: nothing may follow it
    }
    while (!bytes.empty()) {
        const ssize_t written = write(mFd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        if (written == 0) {
            return fail(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    mUnsynced = true;
    if (std::chrono::steady_clock::now() - mLastSync >= SyncInterval) {
        return Sync();
    }
    return true;
}

bool TAppendFile::Sync() {
    if (mFd < 0 || mErrorNumber != 0) {
        return fail(mFd < 0 ? EBADF : mErrorNumber);
    }
    if (!mUnsynced) {
        return true;
    }
    // fdatasync, not fsync: it flushes the bytes and the file size that make them readable, which is all
    // a line needs to hold after a crash, and saves the flush of the times the line does not need.
    if (fdatasync(mFd) != 0) {
        return fail(errno);
    }
    mUnsynced = false;
    mLastSync = std::chrono::steady_clock::now();
    return true;
}
