// SPDX-License-Identifier: MIT
// make-bench-photos PHOTOS_DIR OUT_DIR [COUNT]: writes COUNT (10000) large photos of recent-camera shape
// below OUT_DIR (100 per folder) as the input of bench-metadata and bench-readin.
//
// Every file is 6000x4000 (or 4000x6000) pixels, re-encoded from a test photo, and carries the metadata a
// current camera writes: an Exif segment with IFD0, the Exif and GPS directories, an interoperability
// directory, a 160x120 thumbnail in IFD1, and a maker note of the size and layout of its maker (Canon and
// Sony notes of 20 to 40 KiB, Nikon notes with their own TIFF header, Fuji, Panasonic, Olympus notes with
// their own header, phone notes), then APP2 segments (MPF, ICC) as cameras and phones write them. Values
// vary from file to file (dates, exposure, sequence numbers, the bytes of the maker blocks).
#include "lumora/metadata/JpegImage.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using exiftest::Bytes;
using exiftest::TDir;
using exiftest::TEntry;
using exiftest::TTiffBuilder;

namespace {

// Holds what all files built from one source photo share. Scan is appended behind each file's own
// APP segments, Thumbnail goes into IFD1, and Width and Height become the Exif pixel dimensions.
struct TBase {
    std::string Scan; ///< the encoded picture from its first table segment to its end (no SOI, no APP0)
    std::string Thumbnail;
    int Width = 0;
    int Height = 0;
};

// Returns the JPEG stream from its first segment that is not APP0 to APP15, so each file can put
// its own APP segments in front of the encoder's tables and scan. Starting behind the two SOI
// bytes, each step reads the big-endian length at pos + 2, which counts itself but not the marker,
// and jumps over both: an APP0 of length 16 at byte 2 moves pos to 20. The loop also stops when
// fewer than four bytes remain.
std::string afterOwnHeader(const std::string& encoded) {
    std::size_t pos = 2;
    while (pos + 4 <= encoded.size() && static_cast<unsigned char>(encoded[pos + 1]) >= 0xE0 &&
           static_cast<unsigned char>(encoded[pos + 1]) <= 0xEF) {
        pos += 2 + ((static_cast<unsigned char>(encoded[pos + 2]) << 8) |
                    static_cast<unsigned char>(encoded[pos + 3]));
    }
    return encoded.substr(pos);
}

/// One maker-note directory entry before layout: value bytes in the note's byte order.
struct TNoteEntry {
    std::uint16_t Tag;
    std::uint16_t Format;
    std::uint32_t Count;
    std::string Value;
};

/// A maker note: header bytes, then one directory at `header.size()`, then its values. Stored offsets are
/// note positions plus `offsetBias`.
std::string makerNote(const std::string& header, const std::vector<TNoteEntry>& entries, bool big,
                      std::int64_t offsetBias) {
    // The directory is a 2-byte entry count, 12 bytes per entry, then a 4-byte link to the next
    // directory. Values longer than four bytes go into values behind the directory.
    std::string dir = Bytes(static_cast<std::uint32_t>(entries.size()), 2, big);
    std::string values;
    // Marks where the value area starts inside the note. With an empty header and two entries it
    // is 0 + 2 + 24 + 4 = 30, so the first long value is stored as 30 plus offsetBias.
    const std::size_t valuesStart = header.size() + 2 + 12 * entries.size() + 4;
    for (const TNoteEntry& e : entries) {
        dir += Bytes(e.Tag, 2, big) + Bytes(e.Format, 2, big) + Bytes(e.Count, 4, big);
        // Values of up to four bytes sit in the entry itself, padded on the right with zeros to
        // four bytes.
        if (e.Value.size() <= 4) {
            dir += e.Value + std::string(4 - e.Value.size(), '\0');
        } else {
            const std::int64_t at = static_cast<std::int64_t>(valuesStart + values.size()) + offsetBias;
            dir += Bytes(static_cast<std::uint32_t>(at), 4, big);
            values += e.Value;
            // Each value stored behind the directory is padded to an even length, so the next one
            // starts at an even offset, as TIFF asks of value offsets.
            if (values.size() % 2 != 0) {
                values += '\0';
            }
        }
    }
    // A zero link: the note holds a single directory.
    dir += Bytes(0, 4, big);
    return header + dir + values;
}

// Builds the bytes of one benchmark file. Every varying value is drawn from mRandom in the order
// the methods are called, so the same seed, index and sequence of calls give the same file. The
// size of a note entry depends only on its count, never on drawn values.
class TFileMaker {
public:
    // The seed feeds the generator; the index only shapes the dates written in App1.
    TFileMaker(std::uint32_t seed, int index) : mRandom(seed), mIndex(index) {}

    // Returns n 2-byte values, each below limit; limit is the divisor, so it must be above zero.
    std::string Shorts(bool big, std::size_t n, std::uint32_t limit) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += Bytes(static_cast<std::uint32_t>(mRandom() % limit), 2, big);
        }
        return out;
    }
    std::string Longs(bool big, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += Bytes(static_cast<std::uint32_t>(mRandom()), 4, big);
        }
        return out;
    }
    // Returns n random bytes, used for undefined-type values and for the MPF and ICC payloads.
    std::string Blob(std::size_t n) {
        std::string out(n, '\0');
        for (char& c : out) {
            c = static_cast<char>(mRandom());
        }
        return out;
    }
    // Makes fixed-size ASCII: the text is cut to size - 1 bytes and filled with NULs, so at least
    // one NUL ends it. For example, Text("OFF", 5) gives "OFF\0\0".
    static std::string Text(const std::string& text, std::size_t size) {
        std::string out = text.substr(0, size - 1);
        out.resize(size, '\0');
        return out;
    }
    // Entry shorthands, each named by its TIFF field type: S shorts (3), L longs (4), U undefined
    // bytes (7), A ASCII (2), R rationals (5). Count is the number of values, so an R entry of n
    // values holds 8·n bytes.
    TNoteEntry S(bool big, std::uint16_t tag, std::size_t n, std::uint32_t limit = 200) {
        return {tag, 3, static_cast<std::uint32_t>(n), Shorts(big, n, limit)};
    }
    TNoteEntry L(bool big, std::uint16_t tag, std::size_t n) {
        return {tag, 4, static_cast<std::uint32_t>(n), Longs(big, n)};
    }
    TNoteEntry U(std::uint16_t tag, std::size_t n) {
        return {tag, 7, static_cast<std::uint32_t>(n), Blob(n)};
    }
    static TNoteEntry A(std::uint16_t tag, const std::string& text, std::size_t size) {
        return {tag, 2, static_cast<std::uint32_t>(size), Text(text, size)};
    }
    // Each rational is a random numerator below 1000 over 10, so the values range from 0 to 99.9.
    TNoteEntry R(bool big, std::uint16_t tag, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += Bytes(static_cast<std::uint32_t>(mRandom() % 1000), 4, big) + Bytes(10, 4, big);
        }
        return {tag, 5, static_cast<std::uint32_t>(n), out};
    }

    /// The maker note of a family; `notePos` is the TIFF offset where it will lie.
    std::string Note(int family, bool big, std::int64_t notePos) {
        // Families 0, 2 and 4 store offsets shifted by notePos; the others store offsets from
        // inside the note and ignore notePos. Only the counts given here set the note's size.
        switch (family) {
        case 0: // Canon EOS: plain directory, offsets from the TIFF header, about 30 KiB
            return makerNote("",
                             {S(big, 0x0001, 49),
                              S(big, 0x0002, 4),
                              S(big, 0x0003, 4),
                              S(big, 0x0004, 34),
                              A(0x0006, "Canon EOS 5D Mark IV", 32),
                              A(0x0007, "Firmware Version 1.0.4", 32),
                              A(0x0009, "Photographer", 32),
                              L(big, 0x000C, 1),
                              U(0x000D, 1536),
                              L(big, 0x0010, 1),
                              S(big, 0x0013, 4),
                              S(big, 0x0019, 1),
                              S(big, 0x001D, 16),
                              S(big, 0x0026, 100),
                              L(big, 0x0035, 4),
                              S(big, 0x0093, 32),
                              A(0x0095, "EF24-105mm f/4L IS II USM", 74),
                              A(0x0096, "AB1234567", 16),
                              U(0x0097, 1024),
                              S(big, 0x0098, 4),
                              L(big, 0x0099, 200),
                              L(big, 0x009A, 5),
                              S(big, 0x00A0, 14),
                              S(big, 0x00AA, 6),
                              S(big, 0x00B4, 1),
                              L(big, 0x00D0, 1),
                              S(big, 0x00E0, 17),
                              S(big, 0x4001, 1816, 4096),
                              U(0x4002, 4096),
                              U(0x4005, 7000),
                              S(big, 0x4008, 3),
                              S(big, 0x4009, 3),
                              A(0x4010, "", 32),
                              U(0x4011, 252),
                              A(0x4012, "", 32),
                              L(big, 0x4013, 11),
                              U(0x4015, 116),
                              L(big, 0x4016, 7),
                              L(big, 0x4018, 8),
                              U(0x4019, 30),
                              L(big, 0x4020, 9),
                              U(0x4024, 2048),
                              U(0x4025, 4096)},
                             big, notePos);
        case 1: { // Nikon D: "Nikon" header, its own big-endian TIFF header at byte 10, offsets from there
            const bool nb = true;
            std::vector<TNoteEntry> e = {U(0x0001, 4),
                                         S(nb, 0x0002, 2, 6400),
                                         A(0x0004, "FINE", 8),
                                         A(0x0005, "AUTO", 13),
                                         A(0x0007, "AF-C", 7),
                                         A(0x0008, "", 13),
                                         A(0x0009, "", 20),
                                         {0x000B, 8, 2, Shorts(nb, 2, 10)},
                                         R(nb, 0x000C, 4),
                                         U(0x000D, 4),
                                         U(0x000E, 4),
                                         U(0x0012, 4),
                                         S(nb, 0x0013, 2, 6400),
                                         S(nb, 0x0016, 4, 6000),
                                         U(0x0017, 4),
                                         U(0x0018, 4),
                                         {0x0019, 10, 1, Longs(nb, 2)},
                                         S(nb, 0x001B, 7, 6000),
                                         U(0x001C, 3),
                                         A(0x001D, "6012345", 8),
                                         S(nb, 0x001E, 1),
                                         U(0x001F, 8),
                                         S(nb, 0x0022, 1),
                                         U(0x0023, 58),
                                         U(0x0024, 12),
                                         U(0x0025, 14),
                                         U(0x002B, 16),
                                         U(0x002C, 94),
                                         U(0x0032, 8),
                                         U(0x0035, 6),
                                         U(0x0037, 4),
                                         R(nb, 0x003B, 4),
                                         U(0x003C, 4),
                                         {0x003F, 10, 2, Longs(nb, 4)},
                                         {0x0083, 1, 1, Blob(1)},
                                         R(nb, 0x0084, 4),
                                         {0x0087, 1, 1, Blob(1)},
                                         S(nb, 0x0089, 1),
                                         S(nb, 0x008A, 1),
                                         U(0x008B, 4),
                                         U(0x0091, 8000),
                                         S(nb, 0x0093, 1),
                                         A(0x0095, "OFF", 5),
                                         U(0x0097, 1302),
                                         U(0x0098, 33),
                                         S(nb, 0x009E, 10),
                                         L(nb, 0x00A2, 1),
                                         {0x00A3, 1, 1, Blob(1)},
                                         L(nb, 0x00A7, 1),
                                         U(0x00A8, 49),
                                         A(0x00AB, "", 16),
                                         U(0x00B0, 16),
                                         S(nb, 0x00B1, 1),
                                         U(0x00B6, 8),
                                         U(0x00B7, 84),
                                         U(0x00B8, 172),
                                         U(0x00BB, 6),
                                         U(0x0E00, 600),
                                         U(0x0E1D, 4096)};
            // The inner directory starts at byte 8 of the embedded TIFF stream.
            const std::string tiffHeader = std::string("MM\0*", 4) + Bytes(8, 4, true);
            // The inner TIFF header is the makerNote header, with bias 0, so stored offsets count
            // from the start of that header, which lies at byte 10 of the note behind the 10
            // prefix bytes.
            const std::string body = makerNote(tiffHeader, e, nb, 0);
            return std::string("Nikon\0\x02\x11\0\0", 10) + body;
        }
        case 2: // Sony: header, offsets from the TIFF header, large enciphered blocks (no maker table)
            return makerNote(std::string("SONY DSC \0\0\0", 12),
                             {U(0x0010, 368),    U(0x0020, 19148), S(big, 0x0102, 1), U(0x0104, 4),
                              S(big, 0x0105, 1), U(0x0114, 1280),  U(0x1000, 4),      L(big, 0x1001, 1),
                              U(0x2001, 5000),   U(0x2010, 6000),  U(0x3000, 4),      U(0x9050, 944),
                              U(0x9400, 1024),   U(0x9401, 4096),  U(0x9402, 256),    U(0x9403, 128),
                              U(0x9404, 512),    U(0x9405, 2048),  U(0x9406, 256),    U(0x940C, 128),
                              U(0x940E, 4096),   U(0x9416, 1024),  L(big, 0xB000, 1), S(big, 0xB001, 1),
                              L(big, 0xB020, 1), S(big, 0xB041, 1)},
                             big, notePos);
        case 3: // Fuji: "FUJIFILM" and the directory offset, Intel order, offsets from the note start
            return makerNote(std::string("FUJIFILM\x0C\0\0\0", 12),
                             {U(0x0000, 4),
                              A(0x0010, "FC1234567 ABCDEF", 48),
                              A(0x1000, "NORMAL ", 8),
                              S(false, 0x1001, 1),
                              S(false, 0x1002, 1),
                              S(false, 0x1003, 1),
                              S(false, 0x1010, 1),
                              R(false, 0x1011, 1),
                              S(false, 0x1020, 1),
                              S(false, 0x1021, 1),
                              S(false, 0x1030, 1),
                              S(false, 0x1031, 1),
                              S(false, 0x1032, 1),
                              S(false, 0x1100, 1),
                              S(false, 0x1300, 1),
                              S(false, 0x1301, 1),
                              S(false, 0x1302, 1),
                              U(0x1400, 2048),
                              U(0x4100, 512),
                              U(0x4800, 1024),
                              A(0x8000, "", 32),
                              U(0xC000, 4096)},
                             false, 0);
        case 4: // Panasonic: header, offsets from the TIFF header (no maker table)
            return makerNote(std::string("Panasonic\0\0\0", 12),
                             {S(big, 0x0001, 1), S(big, 0x0002, 1), U(0x0003, 4), U(0x0007, 4), U(0x000F, 4),
                              U(0x0020, 4), U(0x0021, 8200), U(0x0022, 4), U(0x0024, 4), U(0x0025, 16),
                              S(big, 0x0026, 4), U(0x0051, 34), U(0x0052, 16), U(0x0053, 16), U(0x0054, 16),
                              U(0x0061, 1024), U(0x0E00, 2048), U(0x8000, 4)},
                             big, notePos);
        case 5: // Olympus: its own header with byte order, offsets from the note start
            return makerNote(std::string("OLYMPUS\0II\x03\0", 12),
                             {U(0x0000, 4),
                              U(0x0104, 4),
                              {0x2010, 13, 1, Longs(false, 1)},
                              U(0x2020, 4096),
                              U(0x2030, 2048),
                              U(0x2040, 8192),
                              U(0x2050, 4096),
                              U(0x3000, 512)},
                             false, 0);
        case 6: // a phone: short Apple-style note, offsets from the note start
            return makerNote(std::string("Apple iOS\0\0\x01MM", 14),
                             {L(true, 0x0001, 1), U(0x0002, 512), L(true, 0x0003, 8), L(true, 0x0004, 1),
                              L(true, 0x0005, 1), L(true, 0x0006, 1), L(true, 0x0007, 1), R(true, 0x0008, 3),
                              A(0x000A, "", 34), U(0x000C, 16), A(0x000B, "", 40), U(0x0011, 37)},
                             true, 0);
        default: // a phone without maker note
            return {};
        }
    }

    // Builds the Exif APP1 payload: the IFD0, Exif, GPS and interoperability directories, plus
    // IFD1 with the thumbnail. The maker note is placed in two passes, because its offsets depend
    // on where it ends up.
    std::string App1(int family, const TBase& base) {
        static const char* const makes[] = {"Canon",     "NIKON CORPORATION",   "SONY",  "FUJIFILM",
                                            "Panasonic", "OLYMPUS CORPORATION", "Apple", "samsung"};
        static const char* const models[] = {
            "Canon EOS 5D Mark IV", "NIKON D850", "ILCE-7RM3", "X-T3", "DC-G9",
            "E-M1MarkII",           "iPhone 12",  "SM-G991B"};
        const bool big = family == 1 || family == 6; // Nikon and Apple write Motorola order
        const TTiffBuilder b(big);
        // The date follows the index: two year digits from 18 to 23, month 1 + index % 12, day 1 +
        // index % 28 (a day every month has), hour index % 24, minute index % 60, second index·7 %
        // 60. The string gets a NUL because ASCII counts include it.
        char date[32];
        std::snprintf(date, sizeof date, "20%02d:%02d:%02d %02d:%02d:%02d", 18 + mIndex % 6, 1 + mIndex % 12,
                      1 + mIndex % 28, mIndex % 24, mIndex % 60, (mIndex * 7) % 60);
        const std::string dateText = std::string(date) + '\0';
        const std::string make = std::string(makes[family]) + '\0';
        const std::string model = std::string(models[family]) + '\0';
        // The numbers given to Pointer match the positions of exif (1), gps (2) and interop (3,
        // pointed to from the Exif directory) in the list passed to Build below, so that list must
        // keep its order.
        TDir ifd0{{TTiffBuilder::Ascii(0x010F, make), TTiffBuilder::Ascii(0x0110, model),
                   b.Short(0x0112, {1}), b.Rational(0x011A, {{300, 1}}), b.Rational(0x011B, {{300, 1}}),
                   b.Short(0x0128, {2}), TTiffBuilder::Ascii(0x0131, "Firmware 1.1\0"),
                   TTiffBuilder::Ascii(0x0132, dateText),
                   TTiffBuilder::Ascii(0x013B, std::string(64, ' ') + '\0'),
                   TTiffBuilder::Ascii(0x8298, std::string(64, ' ') + '\0'), TTiffBuilder::Pointer(0x8769, 1),
                   TTiffBuilder::Pointer(0x8825, 2)},
                  4};
        const std::string noteMarker = "@@NOTE-PLACE@@!!";
        // For example, apex 5 gives an exposure of 1/32 s and a shutter-speed value of 5000/1000.
        const std::uint32_t apex = 3 + mRandom() % 8; // shutter speeds 1/8 to 1/1024 s
        const std::uint32_t exposure = 1u << apex;
        // The ISO is 100 shifted left by 0 to 5, so 100 to 3200. The aperture runs from 1.8 to
        // 11.7 and the focal length from 24 to 103 mm.
        TDir exif{{b.Rational(0x829A, {{1, static_cast<std::int32_t>(exposure)}}),
                   b.Rational(0x829D, {{static_cast<std::int32_t>(18 + mRandom() % 100), 10}}),
                   b.Short(0x8822, {3}),
                   b.Short(0x8827, {static_cast<std::uint32_t>(100 << (mRandom() % 6))}),
                   b.Short(0x8830, {2}),
                   b.Long(0x8832, {100}),
                   TTiffBuilder::Raw(0x9000, 7, 4, "0231"),
                   TTiffBuilder::Ascii(0x9003, dateText),
                   TTiffBuilder::Ascii(0x9004, dateText),
                   TTiffBuilder::Ascii(0x9010, "+01:00\0"),
                   TTiffBuilder::Ascii(0x9011, "+01:00\0"),
                   TTiffBuilder::Raw(0x9101, 7, 4, std::string("\1\2\3\0", 4)),
                   b.Rational(0x9201, {{static_cast<std::int32_t>(apex * 1000), 1000}}, 10),
                   b.Rational(0x9202, {{50, 10}}),
                   b.Rational(0x9204, {{0, 1}}, 10),
                   b.Rational(0x9205, {{40, 10}}),
                   b.Short(0x9207, {5}),
                   b.Short(0x9209, {16}),
                   b.Rational(0x920A, {{static_cast<std::int32_t>(24 + mRandom() % 80), 1}}),
                   TTiffBuilder::Raw(0x9286, 7, 264, std::string(264, '\0')),
                   TTiffBuilder::Ascii(0x9290, "45\0"),
                   TTiffBuilder::Ascii(0x9291, "45\0"),
                   TTiffBuilder::Ascii(0x9292, "45\0"),
                   TTiffBuilder::Raw(0xA000, 7, 4, "0100"),
                   b.Short(0xA001, {1}),
                   b.Long(0xA002, {static_cast<std::uint32_t>(base.Width)}),
                   b.Long(0xA003, {static_cast<std::uint32_t>(base.Height)}),
                   TTiffBuilder::Pointer(0xA005, 3),
                   b.Rational(0xA20E, {{6000000, 1439}}),
                   b.Rational(0xA20F, {{4000000, 959}}),
                   b.Short(0xA210, {2}),
                   b.Short(0xA401, {0}),
                   b.Short(0xA402, {0}),
                   b.Short(0xA403, {0}),
                   b.Short(0xA406, {0}),
                   TTiffBuilder::Ascii(0xA431, "012345678901\0"),
                   b.Rational(0xA432, {{24, 1}, {105, 1}, {0, 1}, {0, 1}}),
                   TTiffBuilder::Ascii(0xA434, "EF24-105mm f/4L IS II USM\0")}};
        // The first pass at position 0 only fixes the note's size. The second pass draws fresh
        // random values, so its bytes differ, but the size is the same, because each entry's
        // length is set by its count.
        std::string note = Note(family, big, 0);
        if (!note.empty()) {
            // The note's own offsets depend on where it lands: lay out once with a stand-in of its size.
            std::string standIn = noteMarker + std::string(note.size() - noteMarker.size(), '\0');
            exif.Entries.push_back(
                TTiffBuilder::Raw(0x927C, 7, static_cast<std::uint32_t>(note.size()), standIn));
            // TIFF directories list entries in ascending tag order, so the added 0x927C entry is
            // sorted into place.
            std::sort(exif.Entries.begin(), exif.Entries.end(),
                      [](const TEntry& x, const TEntry& y) { return x.Tag < y.Tag; });
        }
        const TDir gps{
            {TTiffBuilder::Raw(0x0000, 1, 4, std::string("\2\3\0\0", 4)), TTiffBuilder::Ascii(0x0001, "N\0"),
             b.Rational(0x0002, {{48, 1}, {8, 1}, {3524, 100}}), TTiffBuilder::Ascii(0x0003, "E\0"),
             b.Rational(0x0004, {{11, 1}, {34, 1}, {1200, 100}}), b.Rational(0x0006, {{520, 1}}),
             b.Rational(0x0007, {{12, 1}, {30, 1}, {5, 1}}), TTiffBuilder::Ascii(0x001D, "2021:05:06\0")}};
        const TDir interop{{TTiffBuilder::Ascii(0x0001, "R98\0"), TTiffBuilder::Raw(0x0002, 7, 4, "0100")}};
        const TDir ifd1{{b.Short(0x0103, {6}), b.Rational(0x011A, {{72, 1}}), b.Rational(0x011B, {{72, 1}}),
                         b.Short(0x0128, {2}), b.Long(0x0201, {0}),
                         b.Long(0x0202, {static_cast<std::uint32_t>(base.Thumbnail.size())})}};
        std::string tiff = b.Build({ifd0, exif, gps, interop, ifd1}, -1, base.Thumbnail);
        // IFD1 points at the thumbnail appended at the end.
        const std::string thumbOffsetEntry = Bytes(0x0201, 2, big) + Bytes(4, 2, big) + Bytes(1, 4, big);
        const std::size_t entryAt = tiff.rfind(thumbOffsetEntry);
        if (entryAt != std::string::npos) {
            // Build appends the thumbnail last, so the thumbnail begins at tiff.size() minus its
            // length.
            tiff.replace(entryAt + 8, 4,
                         Bytes(static_cast<std::uint32_t>(tiff.size() - base.Thumbnail.size()), 4, big));
        }
        if (!note.empty()) {
            // The marker gives the byte position of the note in the TIFF stream. The note rebuilt
            // for that position overwrites exactly as many bytes, so no other offset moves.
            const std::size_t at = tiff.find(noteMarker);
            note = Note(family, big, static_cast<std::int64_t>(at));
            tiff.replace(at, note.size(), note);
        }
        return exiftest::ExifPayload(tiff);
    }

    // Assembles one JPEG file: SOI, the Exif APP1, the APP2 segments chosen by family, then the
    // base's tables and scan.
    std::string File(int family, const TBase& base) {
        std::string out = "\xFF\xD8";
        // Each segment is the marker, then a big-endian length that counts its own two bytes plus
        // the payload, so a payload can be at most 65533 bytes.
        const auto segment = [&out](int marker, const std::string& payload) {
            out += '\xFF';
            out += static_cast<char>(marker);
            out += Bytes(static_cast<std::uint32_t>(payload.size() + 2), 2, true);
            out += payload;
        };
        segment(0xE1, App1(family, base));
        // Every family except 7, the phone without a maker note, gets an MPF segment; families 3
        // and 6 also get an ICC segment.
        if (family != 7) {
            segment(0xE2, std::string("MPF\0II*\0", 8) + Blob(80)); // multi-picture index of the preview
        }
        if (family == 6 || family == 3) {
            segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + Blob(548));
        }
        // The scan starts with the encoder's first segment after its APP segments, so the file
        // needs no APP0 of its own.
        out += base.Scan;
        return out;
    }

private:
    // All varying values are drawn from this generator. Its state carries on across the Note, App1
    // and File calls, so changing the order of calls changes the output.
    std::mt19937 mRandom;
    int mIndex;
};

// Decodes each listed source below photos, skipping any that fail with a message; main stops if
// none decode. Sources at indices 2 and 5 (i % 3 == 2) become portrait.
std::vector<TBase> makeBases(const fs::path& photos) {
    const char* const sources[] = {"Canon_40D.jpg",   "Nikon_D70.jpg",    "Fujifilm_FinePix_E500.jpg",
                                   "Pentax_K10D.jpg", "gps/DSCN0010.jpg", "Olympus_C8080WZ.jpg"};
    std::vector<TBase> bases;
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        TJpegImage photo;
        if (!photo.LoadFromFile((photos / sources[i]).string())) {
            std::fprintf(stderr, "cannot decode %s\n", sources[i]);
            continue;
        }
        const bool portrait = i % 3 == 2;
        TBase base;
        base.Width = portrait ? 4000 : 6000;
        base.Height = portrait ? 6000 : 4000;
        TJpegImage big = photo.Stretched(base.Width, base.Height);
        big.SetQuality(85);
        // Only the tables and scan of the big picture are kept; File writes its own APP segments
        // in front of them.
        base.Scan = afterOwnHeader(big.EncodedBytes());
        TJpegImage thumb = photo.Stretched(portrait ? 120 : 160, portrait ? 160 : 120);
        thumb.SetQuality(85);
        // The thumbnail keeps its whole encoding, SOI included, because IFD1 points at a complete
        // JPEG stream.
        base.Thumbnail = thumb.EncodedBytes();
        bases.push_back(std::move(base));
        std::fprintf(stderr, "base %zu: %zu bytes\n", i, bases.back().Scan.size());
    }
    return bases;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-bench-photos PHOTOS_DIR OUT_DIR [COUNT]\n");
        return 2;
    }
    const fs::path photos = argv[1];
    const fs::path target = argv[2];
    // COUNT is read with std::stoi, which throws on text that is not a number.
    const int count = argc > 3 ? std::stoi(argv[3]) : 10000;
    const std::vector<TBase> bases = makeBases(photos);
    if (bases.empty()) {
        return 1;
    }
    // For example, file 1234 goes to folder d012 as IMG_01234.jpg, with family 1234 % 8 = 2 (Sony)
    // and base 1234 % bases.size().
    for (int i = 0; i < count; ++i) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "d%03d", i / 100);
        const int family = i % 8;
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.jpg", i);
        const fs::path dir = target / folder;
        std::error_code ec;
        fs::create_directories(dir, ec);
        // The seed comes from the index, wrapping modulo 2^32, so a rerun writes the same bytes
        // for an index as long as the same bases are decoded.
        TFileMaker maker(static_cast<std::uint32_t>(i) * 2654435761u, i);
        const std::string bytes = maker.File(family, bases[static_cast<std::size_t>(i) % bases.size()]);
        // trunc overwrites existing files. Errors from create_directories are ignored and then
        // show up as failed writes below.
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
            return 1;
        }
    }
    return 0;
}
