// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

/// What TAppendFile::Open does about the file.
enum class TAppendOpen {
    CreateNew,   ///< the file must not exist yet (EEXIST otherwise)
    ExistingOnly ///< the file must exist already (ENOENT otherwise)
};

/// A record written as it happens, line by line, that must hold after a crash: the undo journal of a job.
/// This is the one kind of product file that is appended to rather than written whole through TSafeFile:
/// a journal written whole at the end would be lost with the job it describes. Every line goes to the
/// system in one write before Append returns, so a crash or an abort of the program can only cut off the
/// line being written, never one before it. Flushing each line to the disk as well cost ten times the
/// time of the renames it records; the lines are flushed (fdatasync) at most SyncInterval apart and by
/// Sync, so after a power failure at most the last moment of lines can be missing - a moment in which
/// the file system's own changes (the renames) are not on the disk yet either. The file is opened
/// O_APPEND, never follows a symbolic link and is flushed and closed when the object ends.
class TAppendFile {
public:
    TAppendFile() = default;
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    /// The longest time appended lines wait before they are flushed to the disk.
    static constexpr std::chrono::milliseconds SyncInterval{100};

    bool Open(const std::filesystem::path& path, TAppendOpen how);
    /// Writes `bytes` at the end of the file, flushing to the disk when the last flush is SyncInterval
    /// ago. False when not all of it could be written (the file may then end in a part of it).
    bool Append(std::string_view bytes);
    /// Flushes every appended line to the disk. False when that failed.
    bool Sync();
    bool IsOpen() const { return mFd >= 0; }
    /// errno of the first failure; 0 while everything worked.
    int ErrorNumber() const { return mErrorNumber; }

private:
    bool fail(int errorNumber);

    int mFd = -1;
    int mErrorNumber = 0;
    bool mUnsynced = false;
    std::chrono::steady_clock::time_point mLastSync;
};
