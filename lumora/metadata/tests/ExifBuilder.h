// SPDX-License-Identifier: MIT
#pragma once

// Builds small TIFF streams and JPEG files in memory for the reader's tests.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace exiftest {

/// A new empty folder below the system's temporary folder, unique across concurrent test runs.
inline std::filesystem::path FreshTempDir(const std::string& stem) {
    std::random_device random;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (stem + "-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

/// Bytes of an unsigned value of the given width in the given order.
inline std::string Bytes(std::uint32_t value, int width, bool bigEndian) {
    std::string out(static_cast<std::size_t>(width), '\0');
    for (int i = 0; i < width; ++i) {
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        out[static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

/// One directory entry; PointsTo >= 0 makes it a LONG holding the TIFF offset of that directory.
struct TEntry {
    std::uint16_t Tag = 0;
    std::uint16_t Format = 0;
    std::uint32_t Count = 0;
    std::string Value; ///< the value bytes (byte order already applied)
    int PointsTo = -1;
};

struct TDir {
    std::vector<TEntry> Entries;
    int Next = -1;             ///< directory index for the next-directory offset; -1 = 0
    std::uint32_t NextRaw = 0; ///< used when Next is -1
};

class TTiffBuilder {
public:
    explicit TTiffBuilder(bool bigEndian) : mBig(bigEndian) {}

    [[nodiscard]] TEntry Short(std::uint16_t tag, std::initializer_list<std::uint32_t> values) const {
        TEntry e{tag, 3, static_cast<std::uint32_t>(values.size()), {}, -1};
        for (const std::uint32_t v : values) {
            e.Value += Bytes(v, 2, mBig);
        }
        return e;
    }
    [[nodiscard]] TEntry Long(std::uint16_t tag, std::initializer_list<std::uint32_t> values) const {
        TEntry e{tag, 4, static_cast<std::uint32_t>(values.size()), {}, -1};
        for (const std::uint32_t v : values) {
            e.Value += Bytes(v, 4, mBig);
        }
        return e;
    }
    [[nodiscard]] TEntry Rational(std::uint16_t tag,
                                  std::initializer_list<std::pair<std::int32_t, std::int32_t>> values,
                                  std::uint16_t format = 5) const {
        TEntry e{tag, format, static_cast<std::uint32_t>(values.size()), {}, -1};
        for (const auto& [n, d] : values) {
            e.Value +=
                Bytes(static_cast<std::uint32_t>(n), 4, mBig) + Bytes(static_cast<std::uint32_t>(d), 4, mBig);
        }
        return e;
    }
    [[nodiscard]] static TEntry Ascii(std::uint16_t tag, const std::string& textWithTerminator) {
        return TEntry{tag, 2, static_cast<std::uint32_t>(textWithTerminator.size()), textWithTerminator, -1};
    }
    [[nodiscard]] static TEntry Raw(std::uint16_t tag, std::uint16_t format, std::uint32_t count,
                                    std::string value) {
        return TEntry{tag, format, count, std::move(value), -1};
    }
    [[nodiscard]] static TEntry Pointer(std::uint16_t tag, int dirIndex) {
        return TEntry{tag, 4, 1, {}, dirIndex};
    }

    /// TIFF stream: header with the IFD0 offset (8 unless given), then the directories in order, each
    /// followed by its out-of-line values. extraTail is appended at the end. A raw file's header: magic
    /// (4 bytes) replaces the byte-order mark and 42, afterHeader stands between header and directories.
    [[nodiscard]] std::string Build(const std::vector<TDir>& dirs, std::int64_t ifd0Offset = -1,
                                    const std::string& extraTail = {}, const std::string& magic = {},
                                    const std::string& afterHeader = {}) const {
        std::vector<std::uint32_t> offsets;
        std::uint32_t pos = 8 + static_cast<std::uint32_t>(afterHeader.size());
        for (const TDir& dir : dirs) {
            offsets.push_back(pos);
            pos += 2 + 12 * static_cast<std::uint32_t>(dir.Entries.size()) + 4;
            for (const TEntry& e : dir.Entries) {
                if (e.PointsTo < 0 && e.Value.size() > 4) {
                    pos += static_cast<std::uint32_t>(e.Value.size());
                }
            }
        }
        std::string out = magic.empty() ? (mBig ? "MM" : "II") + Bytes(42, 2, mBig) : magic;
        out +=
            Bytes(ifd0Offset >= 0 ? static_cast<std::uint32_t>(ifd0Offset) : (dirs.empty() ? 0 : offsets[0]),
                  4, mBig);
        out += afterHeader;
        for (std::size_t d = 0; d < dirs.size(); ++d) {
            const TDir& dir = dirs[d];
            std::uint32_t dataPos = offsets[d] + 2 + 12 * static_cast<std::uint32_t>(dir.Entries.size()) + 4;
            std::string data;
            out += Bytes(static_cast<std::uint32_t>(dir.Entries.size()), 2, mBig);
            for (const TEntry& e : dir.Entries) {
                out += Bytes(e.Tag, 2, mBig) + Bytes(e.Format, 2, mBig) + Bytes(e.Count, 4, mBig);
                if (e.PointsTo >= 0) {
                    out += Bytes(offsets[static_cast<std::size_t>(e.PointsTo)], 4, mBig);
                } else if (e.Value.size() <= 4) {
                    out += e.Value + std::string(4 - e.Value.size(), '\0');
                } else {
                    out += Bytes(dataPos, 4, mBig);
                    data += e.Value;
                    dataPos += static_cast<std::uint32_t>(e.Value.size());
                }
            }
            out += Bytes(dir.Next >= 0 ? offsets[static_cast<std::size_t>(dir.Next)] : dir.NextRaw, 4, mBig);
            out += data;
        }
        return out + extraTail;
    }

private:
    bool mBig;
};

/// Payload of an Exif APP1 segment for a TIFF stream.
inline std::string ExifPayload(const std::string& tiff) {
    return std::string("Exif\0\0", 6) + tiff;
}

/// A JPEG file: SOI, the segments (marker, payload), then a start of scan with a little data and EOI.
inline std::string Jpeg(const std::vector<std::pair<int, std::string>>& segments) {
    std::string out = "\xFF\xD8";
    for (const auto& [marker, payload] : segments) {
        out += '\xFF';
        out += static_cast<char>(marker);
        out += Bytes(static_cast<std::uint32_t>(payload.size() + 2), 2, true);
        out += payload;
    }
    out += std::string("\xFF\xDA\x00\x02", 4) + "scan data" + "\xFF\xD9";
    return out;
}

} // namespace exiftest
