// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

/// What TAppendFile::Open does about the file.
enum class TAppendOpen {
    CreateNew,   ///< the file must not exist yet (EEXIST otherwise)
    ExistingOnly ///< the file must exist already (ENOENT otherwise)
};

/// A record written as it happens, line by line, that must hold after a crash: the undo journal of a job.
/// This is the one kind of product file that is appended to rather than written whole through TSafeFile:
/// a journal written whole at the end would be lost with the job it describes. Every line is written in
/// one piece and flushed to the disk (fdatasync) before Append returns, so a crash can only cut off the line
/// being written, never one before it. The file is opened O_APPEND, never follows a symbolic link and
/// is closed when the object ends.
class TAppendFile {
public:
    TAppendFile() = default;
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    bool Open(const std::filesystem::path& path, TAppendOpen how);
    /// Writes `bytes` at the end of the file and flushes it to the disk. False when not all of it could be
    /// written (the file may then end in a part of it).
    bool Append(std::string_view bytes);
    bool IsOpen() const { return mFd >= 0; }
    /// errno of the first failure; 0 while everything worked.
    int ErrorNumber() const { return mErrorNumber; }

private:
    bool fail(int errorNumber);

    int mFd = -1;
    int mErrorNumber = 0;
};
