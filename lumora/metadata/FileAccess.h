// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

/// What the directory entry of a file says.
struct TFileFacts {
    bool IsDirectory = false;
    std::int64_t Size = 0;
    std::chrono::system_clock::time_point LastWrite{};
};

/// The directory entry of a path; empty when nothing exists there.
std::optional<TFileFacts> QueryFile(const std::string& path);

/// The calendar reading of an instant in the system's local time zone; empty when the system cannot
/// convert it.
std::optional<std::tm> LocalCalendarTime(std::chrono::system_clock::time_point when);

/// A file opened for reading only, closed with the object. Opening also yields its directory entry, so
/// reading an image costs no separate look-up.
class TReadOnlyFile {
public:
    TReadOnlyFile() = default;
    ~TReadOnlyFile();
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    /// Opens the file; false when it cannot be opened or is no regular file.
    bool Open(const std::string& path);
    [[nodiscard]] const TFileFacts& Facts() const { return mFacts; }
    /// Reads up to n bytes; fewer at the end of the file or on a read error.
    std::size_t Read(char* dst, std::size_t n);
    /// Reads up to n bytes from offset without moving the position Read goes on from; fewer at the end
    /// of the file or on a read error.
    std::size_t ReadAt(std::int64_t offset, char* dst, std::size_t n) const;

private:
    int mHandle = -1;
    TFileFacts mFacts;
};
