// SPDX-License-Identifier: MIT
#include "lumora/metadata/EndInd.h"

namespace {

std::uint32_t readUnsigned(std::string_view bytes, bool bigEndian) {
    std::uint32_t value = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bigEndian ? i : n - 1 - i]);
        value = (value << 8) | byte;
    }
    return value;
}

void writeUnsigned(std::string& bytes, std::uint32_t value, std::int64_t p, int width, bool bigEndian) {
    if (p < 0 || p > static_cast<std::int64_t>(bytes.size()) - width) {
        return;
    }
    const auto at = static_cast<std::size_t>(p);
    for (int i = 0; i < width; ++i) {
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xFFu);
    }
}

} // namespace

std::optional<std::uint16_t> tEndInd::TryRead16(std::int64_t p) const {
    if (!Contains(p, 2)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(readUnsigned(Buffer.substr(static_cast<std::size_t>(p), 2), BigEndian));
}

std::optional<std::int32_t> tEndInd::TryRead32(std::int64_t p) const {
    if (!Contains(p, 4)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(readUnsigned(Buffer.substr(static_cast<std::size_t>(p), 4), BigEndian));
}

std::uint16_t tEndInd::Read16(std::int64_t p) const {
    return TryRead16(p).value_or(0);
}

std::int32_t tEndInd::Read32(std::int64_t p) const {
    return TryRead32(p).value_or(0);
}

std::string_view tEndInd::Bytes(std::int64_t p, std::int64_t n) const {
    const auto size = static_cast<std::int64_t>(Buffer.size());
    if (p < 0 || p >= size || n <= 0) {
        return {};
    }
    const std::int64_t available = size - p;
    return Buffer.substr(static_cast<std::size_t>(p),
                         static_cast<std::size_t>(n < available ? n : available));
}

void tEndInd::Write32(std::string& bytes, std::int32_t value, std::int64_t p) const {
    writeUnsigned(bytes, static_cast<std::uint32_t>(value), p, 4, BigEndian);
}

void tEndInd::Write16(std::string& bytes, std::uint16_t value, std::int64_t p) const {
    writeUnsigned(bytes, value, p, 2, BigEndian);
}
