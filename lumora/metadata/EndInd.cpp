// SPDX-License-Identifier: MIT
#include "lumora/metadata/EndInd.h"

namespace {

// Refuses any run not wholly inside bytes: size 10 and width 4 allow p from 0 to 6. Big-endian
// writes the top byte first (shifts 24, 16, 8, 0 for width 4); little-endian writes the lowest
// first.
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

void tEndInd::Write32(std::string& bytes, std::int32_t value, std::int64_t p) const {
    writeUnsigned(bytes, static_cast<std::uint32_t>(value), p, 4, BigEndian);
}

void tEndInd::Write16(std::string& bytes, std::uint16_t value, std::int64_t p) const {
    writeUnsigned(bytes, value, p, 2, BigEndian);
}
