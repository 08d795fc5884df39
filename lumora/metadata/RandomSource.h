// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TReadOnlyFile;

/// A stretch of an image's bytes: Length bytes from Offset.
struct TByteRange {
    std::int64_t Offset = 0;
    std::int64_t Length = 0;
    [[nodiscard]] std::int64_t End() const { return Offset + Length; }
    bool operator==(const TByteRange&) const = default;
};

/// Reads at any position of an image's bytes (a file or bytes in memory), for the containers whose
/// structures point around the file. Every read is checked against the size, so an offset from the
/// file cannot reach outside it, and no read allocates more than the bytes that exist.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;
    [[nodiscard]] virtual std::int64_t Size() const = 0;
    /// Up to n bytes from offset, fewer at the end; empty when offset lies outside or n is not positive.
    [[nodiscard]] std::string Read(std::int64_t offset, std::int64_t n);
    /// Copies up to n bytes from offset to dst, fewer at the end; returns how many.
    std::size_t ReadInto(std::int64_t offset, char* dst, std::size_t n);
    /// Whether the n bytes from offset lie completely inside (no overflow for any arguments).
    [[nodiscard]] bool Contains(std::int64_t offset, std::int64_t n) const {
        return offset >= 0 && n >= 0 && offset <= Size() && n <= Size() - offset;
    }
    /// The unsigned big- or little-endian number of width bytes (at most 8) at offset; 0 outside.
    [[nodiscard]] std::uint64_t Unsigned(std::int64_t offset, int width, bool bigEndian);

protected:
    /// Copies the n bytes from offset, which lie inside, to dst; returns how many it could read.
    virtual std::size_t readInto(std::int64_t offset, char* dst, std::size_t n) = 0;
};

/// Bytes in memory (tests and the fuzzers).
class TMemoryRandomSource final : public TRandomSource {
public:
    explicit TMemoryRandomSource(std::string_view bytes) : mBytes(bytes) {}
    [[nodiscard]] std::int64_t Size() const override { return static_cast<std::int64_t>(mBytes.size()); }

protected:
    std::size_t readInto(std::int64_t offset, char* dst, std::size_t n) override;

private:
    std::string_view mBytes;
};

/// An opened file. Its head (the first 16 KiB, where the structures of most images start) is read
/// with one read at the start; reads elsewhere go to the file at their position.
class TFileRandomSource final : public TRandomSource {
public:
    static constexpr std::int64_t HeadSize = 16 * 1024;

    explicit TFileRandomSource(const TReadOnlyFile& file);
    [[nodiscard]] std::int64_t Size() const override { return mSize; }
    /// Bytes taken from the file so far, the head included.
    [[nodiscard]] std::int64_t BytesFetched() const { return mFetched; }

protected:
    std::size_t readInto(std::int64_t offset, char* dst, std::size_t n) override;

private:
    const TReadOnlyFile& mFile;
    std::int64_t mSize;
    std::string mHead;
    std::int64_t mFetched = 0;
};
