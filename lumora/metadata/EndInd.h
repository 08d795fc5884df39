// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The bytes as an unsigned number, the first byte most significant when `bigEndian`, else the last; only
/// the low 32 bits of longer runs are kept.
[[nodiscard]] inline std::uint32_t UnsignedFromBytes(std::string_view bytes, bool bigEndian) {
    const std::size_t n = bytes.size();
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[bigEndian ? i : n - 1 - i]);
    }
    return value;
}

/// Byte-order aware, bounds-checked access to a byte buffer. Every read of image bytes goes through
/// here: a read that does not lie completely inside `Buffer` yields 0 and never touches memory outside.
/// Positions are 0-based and 64-bit, so sums of file offsets cannot overflow.
class tEndInd {
public:
    bool BigEndian = false;  ///< true for "MM" byte order
    std::string_view Buffer; ///< the bytes being read; owned by the enclosing `TimgData`/`TImageInfo`

    /// True when the n bytes from p lie inside Buffer.
    [[nodiscard]] bool Contains(std::int64_t p, std::int64_t n) const {
        return p >= 0 && n >= 0 && p <= static_cast<std::int64_t>(Buffer.size()) &&
               n <= static_cast<std::int64_t>(Buffer.size()) - p;
    }
    // The reads are defined here so that the directory walks, which call them for every entry, inline them.

    /// Unsigned 16-bit value at p; 0 when the bytes are not all inside Buffer.
    [[nodiscard]] std::uint16_t Read16(std::int64_t p) const { return TryRead16(p).value_or(0); }
    /// 32-bit value at p read as a signed integer; 0 when the bytes are not all inside Buffer.
    [[nodiscard]] std::int32_t Read32(std::int64_t p) const { return TryRead32(p).value_or(0); }
    /// Like Read16/Read32 but tells a read outside the buffer apart from a stored 0.
    [[nodiscard]] std::optional<std::uint16_t> TryRead16(std::int64_t p) const {
        if (!Contains(p, 2)) {
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(readUnsigned(p, 2));
    }
    [[nodiscard]] std::optional<std::int32_t> TryRead32(std::int64_t p) const {
        if (!Contains(p, 4)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(readUnsigned(p, 4));
    }
    /// Up to n bytes from p, cut at the end of Buffer; empty when p lies outside.
    [[nodiscard]] std::string_view Bytes(std::int64_t p, std::int64_t n) const {
        const auto size = static_cast<std::int64_t>(Buffer.size());
        if (p < 0 || p >= size || n <= 0) {
            return {};
        }
        const std::int64_t available = size - p;
        return Buffer.substr(static_cast<std::size_t>(p),
                             static_cast<std::size_t>(n < available ? n : available));
    }

    /// Stores the four bytes of value at p of bytes in this byte order; does nothing outside the string.
    void Write32(std::string& bytes, std::int32_t value, std::int64_t p) const;
    /// Stores the two bytes of value at p of bytes in this byte order; does nothing outside the string.
    void Write16(std::string& bytes, std::uint16_t value, std::int64_t p) const;

private:
    /// The n bytes (at most 4, checked by the caller to lie inside Buffer) from p as an unsigned number.
    [[nodiscard]] std::uint32_t readUnsigned(std::int64_t p, std::size_t n) const {
        return UnsignedFromBytes(std::string_view(Buffer.data() + p, n), BigEndian);
    }
};

/// Switches an object's buffer (and optionally its byte order) for the lifetime of the guard, e.g. to
/// read a maker note; the previous buffer and order come back when the guard ends, also after an error.
class TBufferSwitch {
public:
    TBufferSwitch(tEndInd& target, std::string_view buffer, std::optional<bool> bigEndian = std::nullopt)
        : mTarget(target), mOldBuffer(target.Buffer), mOldBigEndian(target.BigEndian) {
        target.Buffer = buffer;
        if (bigEndian) {
            target.BigEndian = *bigEndian;
        }
    }
    ~TBufferSwitch() {
        mTarget.Buffer = mOldBuffer;
        mTarget.BigEndian = mOldBigEndian;
    }
    TBufferSwitch(const TBufferSwitch&) = delete;
    TBufferSwitch& operator=(const TBufferSwitch&) = delete;

private:
    tEndInd& mTarget;
    std::string_view mOldBuffer;
    bool mOldBigEndian;
};
