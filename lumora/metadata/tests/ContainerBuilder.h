// SPDX-License-Identifier: MIT
#pragma once

// Builds small raw, HEIF and CR3 files in memory for the reader's tests and the fuzzers' seeds: TIFF
// structures with a raw family's header, ISO base media boxes, a RAF header.

#include "lumora/metadata/tests/ExifBuilder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace containertest {

using exiftest::Bytes;
using exiftest::TDir;
using exiftest::TEntry;
using exiftest::TTiffBuilder;

/// Stands for a JPEG stream of n bytes (at least 6): start marker, a table marker, filler, end marker.
inline std::string FakeJpeg(std::size_t n, char filler = 'j') {
    return std::string("\xFF\xD8\xFF\xDB", 4) + std::string(n - 6, filler) + "\xFF\xD9";
}

/// Sensor data of n bytes; starting with a JPEG start marker as lossless-JPEG raw data does.
inline std::string SensorData(std::size_t n) {
    return std::string("\xFF\xD8\xFF\xC3", 4) + std::string(n - 4, 's');
}

/// A camera's TIFF structure: IFD0 with Make, Model, DateTime and the Exif pointer, the Exif directory
/// with DateTimeOriginal and, when width is given, PixelX/YDimension.
inline std::string CameraTiff(const std::string& make, const std::string& model, const std::string& date,
                              std::uint32_t width = 0, std::uint32_t height = 0, bool big = false) {
    const TTiffBuilder b(big);
    TDir ifd0{{TTiffBuilder::Ascii(0x010F, make + '\0'), TTiffBuilder::Ascii(0x0110, model + '\0'),
               TTiffBuilder::Ascii(0x0132, "2001:01:01 00:00:00" + std::string(1, '\0')),
               TTiffBuilder::Pointer(0x8769, 1)}};
    TDir exif{{TTiffBuilder::Ascii(0x9003, date + '\0')}};
    if (width != 0) {
        exif.Entries.push_back(b.Long(0xA002, {width}));
        exif.Entries.push_back(b.Long(0xA003, {height}));
    }
    return b.Build({ifd0, exif});
}

/// A box: 32-bit size, type, payload.
inline std::string Box(const std::string& type, const std::string& payload) {
    return Bytes(static_cast<std::uint32_t>(8 + payload.size()), 4, true) + type + payload;
}

/// A full box: version and flags before the payload.
inline std::string FullBox(const std::string& type, int version, std::uint32_t flags,
                           const std::string& payload) {
    return Box(type, std::string(1, static_cast<char>(version)) + Bytes(flags, 3, true) + payload);
}

inline std::string Ftyp(const std::string& major, const std::vector<std::string>& compatible) {
    std::string payload = major + Bytes(0, 4, true);
    for (const std::string& brand : compatible) {
        payload += brand;
    }
    return Box("ftyp", payload);
}

/// An Exif item's payload: the distance to the TIFF header, then ("Exif\0\0" and) the TIFF data.
inline std::string ExifItem(const std::string& tiff, bool withExifPrefix = true) {
    return withExifPrefix ? Bytes(6, 4, true) + std::string("Exif\0\0", 6) + tiff : Bytes(0, 4, true) + tiff;
}

/// A HEIF file: item 1 the picture (primary), item 2 the Exif data, item 3 a thumbnail; the picture's
/// "ispe" is the second property, the thumbnail's the first.
struct THeifLayout {
    std::string Major = "heic";
    std::vector<std::string> Compatible = {"mif1", "heic"};
    std::string Exif;            ///< the Exif item's payload; no Exif item when empty
    int IlocVersion = 1;         ///< 0 or 1
    bool ExifInIdat = false;     ///< construction method 1 (needs IlocVersion 1)
    std::size_t SplitExifAt = 0; ///< two extents when not 0
    std::uint32_t Width = 4032;
    std::uint32_t Height = 3024;
};

inline std::string Heif(const THeifLayout& layout) {
    const auto infe = [](std::uint16_t id, const std::string& type) {
        return FullBox("infe", 2, 0, Bytes(id, 2, true) + Bytes(0, 2, true) + type + std::string(1, '\0'));
    };
    const auto ispe = [](std::uint32_t w, std::uint32_t h) {
        return FullBox("ispe", 0, 0, Bytes(w, 4, true) + Bytes(h, 4, true));
    };
    const std::string ftyp = Ftyp(layout.Major, layout.Compatible);
    const std::string hdlr = FullBox("hdlr", 0, 0, Bytes(0, 4, true) + "pict" + std::string(13, '\0'));
    const std::string pitm = FullBox("pitm", 0, 0, Bytes(1, 2, true));
    std::string items = infe(1, "hvc1") + infe(3, "hvc1");
    if (!layout.Exif.empty()) {
        items += infe(2, "Exif");
    }
    const std::string iinf = FullBox("iinf", 0, 0, Bytes(layout.Exif.empty() ? 2 : 3, 2, true) + items);
    const std::string ipco = Box("ipco", ispe(160, 120) + ispe(layout.Width, layout.Height));
    // Item 3 has property 1, item 1 (essential) property 2.
    const std::string ipma = FullBox(
        "ipma", 0, 0, Bytes(2, 4, true) + Bytes(3, 2, true) + "\x01\x01" + Bytes(1, 2, true) + "\x01\x82");
    const std::string iprp = Box("iprp", ipco + ipma);
    const auto iloc = [&layout](std::uint32_t exifOffset) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> extents{
            {exifOffset, static_cast<std::uint32_t>(layout.Exif.size())}};
        if (layout.SplitExifAt != 0) {
            const auto first = static_cast<std::uint32_t>(layout.SplitExifAt);
            extents = {{exifOffset, first},
                       {exifOffset + first, static_cast<std::uint32_t>(layout.Exif.size()) - first}};
        }
        std::string payload = std::string("\x44\x00", 2) + Bytes(1, 2, true) + Bytes(2, 2, true);
        if (layout.IlocVersion >= 1) {
            payload += Bytes(layout.ExifInIdat ? 1 : 0, 2, true);
        }
        payload += Bytes(0, 2, true) + Bytes(static_cast<std::uint32_t>(extents.size()), 2, true);
        for (const auto& [offset, length] : extents) {
            payload += Bytes(offset, 4, true) + Bytes(length, 4, true);
        }
        return FullBox("iloc", layout.IlocVersion, 0, payload);
    };
    const auto meta = [&](std::uint32_t exifOffset) {
        std::string children = hdlr + pitm + iinf + iprp;
        if (!layout.Exif.empty()) {
            children += iloc(exifOffset);
        }
        if (layout.ExifInIdat) {
            children += Box("idat", layout.Exif);
        }
        return FullBox("meta", 0, 0, children);
    };
    const std::string mdatPayload = (layout.ExifInIdat ? std::string() : layout.Exif) + "coded picture";
    // The Exif item's offset: behind ftyp, meta and mdat's header (meta's size does not depend on it).
    const auto exifOffset =
        layout.ExifInIdat ? 0u : static_cast<std::uint32_t>(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(exifOffset) + Box("mdat", mdatPayload);
}

/// A CR3 file: Canon's uuid box in moov with CMT1 to CMT4 (each skipped when empty) and THMB, the
/// preview uuid box with PRVW, and the media data.
inline std::string Cr3(const std::vector<std::string>& cmt, const std::string& thumbJpeg,
                       const std::string& previewJpeg) {
    std::string canon = std::string("\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48", 16) +
                        Box("CNCV", "CanonCR3_001/00.09.00/00.00.00");
    for (std::size_t k = 0; k < cmt.size(); ++k) {
        if (!cmt[k].empty()) {
            canon += Box("CMT" + std::to_string(k + 1), cmt[k]);
        }
    }
    canon += Box("THMB", std::string(4, '\0') + Bytes(160, 2, true) + Bytes(120, 2, true) +
                             Bytes(static_cast<std::uint32_t>(thumbJpeg.size()), 4, true) +
                             std::string(4, '\0') + thumbJpeg);
    const std::string moov = Box("moov", Box("uuid", canon) + Box("trak", std::string(24, 't')));
    const std::string preview =
        Box("uuid", std::string("\xea\xf4\x2b\x5e\x1c\x98\x4b\x88\xb9\xfb\xb7\xdc\x40\x6e\x4d\x16", 16) +
                        Bytes(0, 4, true) + Bytes(1, 4, true) +
                        Box("PRVW", Bytes(0, 4, true) + Bytes(1, 2, true) + Bytes(1620, 2, true) +
                                        Bytes(1080, 2, true) + Bytes(1, 2, true) +
                                        Bytes(static_cast<std::uint32_t>(previewJpeg.size()), 4, true) +
                                        previewJpeg));
    return Ftyp("crx ", {"crx ", "isom"}) + moov + preview + Box("mdat", SensorData(4096));
}

/// A RAF file: header (model, the JPEG's offset and length, the raw directory's offset and length),
/// the JPEG, the raw directory (entries of tag and data), sensor data.
inline std::string Raf(const std::string& model, const std::string& jpeg,
                       const std::vector<std::pair<std::uint16_t, std::string>>& directory) {
    std::string entries;
    for (const auto& [tag, data] : directory) {
        entries += Bytes(tag, 2, true) + Bytes(static_cast<std::uint32_t>(data.size()), 2, true) + data;
    }
    const std::string rawDirectory = Bytes(static_cast<std::uint32_t>(directory.size()), 4, true) + entries;
    constexpr std::uint32_t jpegAt = 160;
    const auto directoryAt = static_cast<std::uint32_t>(jpegAt + jpeg.size());
    std::string header = "FUJIFILMCCD-RAW 0201FF383501" + model + std::string(32 - model.size(), '\0') +
                         "0100" + std::string(20, '\0');
    header += Bytes(jpegAt, 4, true) + Bytes(static_cast<std::uint32_t>(jpeg.size()), 4, true) +
              Bytes(directoryAt, 4, true) + Bytes(static_cast<std::uint32_t>(rawDirectory.size()), 4, true);
    header += std::string(jpegAt - header.size(), '\0');
    return header + jpeg + rawDirectory + SensorData(2048);
}

/// A TIFF-structured raw file as cameras write them: IFD0 with the camera texts and a large JPEG
/// preview in one strip, the Exif directory, a SubIFD with the sensor data, IFD1 with a small
/// thumbnail; the picture data behind the directories.
struct TRawLayout {
    std::string Magic;       ///< empty: "II*\0"
    std::string AfterHeader; ///< bytes between header and IFD0 (CR2's signature, RW2's fields)
    std::string Make = "NIKON CORPORATION";
    std::string Model = "Z 6";
    std::uint32_t SensorWidth = 6048;
    std::uint32_t SensorHeight = 4032;
    std::uint32_t ExifWidth = 0; ///< PixelXDimension; none when 0
    std::uint32_t ExifHeight = 0;
    std::uint32_t RawCompression = 34713;
    bool Cfa = true;          ///< the SubIFD holds sensor data (colour filter array)
    bool CanonSlices = false; ///< CR2: the raw directory's slice tag
    bool Dng = false;
    std::uint32_t CropWidth = 0; ///< DNG DefaultCropSize of the raw directory
    std::uint32_t CropHeight = 0;
    std::string MakerNote; ///< in the Exif directory when not empty
    std::size_t PreviewBytes = 3000;
    std::string Preview; ///< the preview's bytes (a real JPEG); a FakeJpeg of PreviewBytes when empty
    std::size_t ThumbBytes = 600;
    std::size_t SensorBytes = 8000;
    std::uint16_t Orientation = 0; ///< IFD0's Orientation; none when 0
    std::vector<TEntry> ExifExtra; ///< further entries of the Exif directory
    std::vector<TEntry> Gps;       ///< the GPS directory's entries; none when empty
};

struct TRawFile {
    std::string Bytes;
    std::int64_t PreviewOffset = 0; ///< the largest embedded JPEG
    std::int64_t PreviewLength = 0;
};

inline TRawFile TiffRaw(const TRawLayout& layout) {
    const TTiffBuilder b(false);
    const std::string preview = layout.Preview.empty() ? FakeJpeg(layout.PreviewBytes, 'p') : layout.Preview;
    const auto build = [&](std::uint32_t dataStart) {
        const std::uint32_t thumbAt = dataStart;
        const auto previewAt = static_cast<std::uint32_t>(thumbAt + layout.ThumbBytes);
        const auto rawAt = static_cast<std::uint32_t>(previewAt + preview.size());
        TDir ifd0{{b.Long(0x0100, {1620}), b.Long(0x0101, {1080}), b.Short(0x0103, {6}),
                   TTiffBuilder::Ascii(0x010F, layout.Make + '\0'),
                   TTiffBuilder::Ascii(0x0110, layout.Model + '\0'), b.Long(0x0111, {previewAt}),
                   b.Long(0x0117, {static_cast<std::uint32_t>(preview.size())}),
                   TTiffBuilder::Ascii(0x0132, std::string("2024:05:06 07:08:09\0", 20)),
                   TTiffBuilder::Pointer(0x014A, 2), TTiffBuilder::Pointer(0x8769, 1)},
                  3};
        if (layout.Dng) {
            ifd0.Entries.push_back(TTiffBuilder::Raw(0xC612, 1, 4, std::string("\1\4\0\0", 4)));
        }
        if (layout.Orientation != 0) {
            ifd0.Entries.push_back(b.Short(0x0112, {layout.Orientation}));
        }
        if (!layout.Gps.empty()) {
            ifd0.Entries.push_back(TTiffBuilder::Pointer(0x8825, 4));
        }
        TDir exif{{TTiffBuilder::Ascii(0x9003, std::string("2024:05:06 10:11:12\0", 20))}};
        exif.Entries.insert(exif.Entries.end(), layout.ExifExtra.begin(), layout.ExifExtra.end());
        if (layout.ExifWidth != 0) {
            exif.Entries.push_back(b.Long(0xA002, {layout.ExifWidth}));
            exif.Entries.push_back(b.Long(0xA003, {layout.ExifHeight}));
        }
        if (!layout.MakerNote.empty()) {
            exif.Entries.push_back(TTiffBuilder::Raw(
                0x927C, 7, static_cast<std::uint32_t>(layout.MakerNote.size()), layout.MakerNote));
        }
        TDir raw{{b.Long(0x00FE, {0}), b.Long(0x0100, {layout.SensorWidth}),
                  b.Long(0x0101, {layout.SensorHeight}), b.Short(0x0103, {layout.RawCompression}),
                  b.Short(0x0106, {layout.Cfa ? 32803u : 2u}), b.Long(0x0111, {rawAt}),
                  b.Long(0x0117, {static_cast<std::uint32_t>(layout.SensorBytes)})}};
        if (layout.CanonSlices) {
            raw.Entries.push_back(b.Short(0xC640, {1, 2, 3}));
        }
        if (layout.CropWidth != 0) {
            raw.Entries.push_back(b.Long(0xC620, {layout.CropWidth, layout.CropHeight}));
        }
        TDir ifd1{{b.Short(0x0103, {6}), b.Long(0x0201, {thumbAt}),
                   b.Long(0x0202, {static_cast<std::uint32_t>(layout.ThumbBytes)})}};
        std::vector<TDir> dirs{ifd0, exif, raw, ifd1};
        if (!layout.Gps.empty()) {
            dirs.push_back(TDir{layout.Gps});
        }
        return b.Build(dirs, -1, {}, layout.Magic, layout.AfterHeader);
    };
    const auto structure = static_cast<std::uint32_t>(build(0).size());
    TRawFile file;
    file.Bytes =
        build(structure) + FakeJpeg(layout.ThumbBytes, 't') + preview + SensorData(layout.SensorBytes);
    file.PreviewOffset = structure + static_cast<std::int64_t>(layout.ThumbBytes);
    file.PreviewLength = static_cast<std::int64_t>(preview.size());
    return file;
}

/// Canon's maker note: one directory with ImageType, its value at a TIFF offset behind the directory.
inline std::string CanonNote(std::uint32_t noteTiffOffset) {
    const std::string type = std::string("Canon EOS R5\0\0\0\0", 16);
    return Bytes(1, 2, false) + Bytes(0x0006, 2, false) + Bytes(2, 2, false) + Bytes(16, 4, false) +
           Bytes(noteTiffOffset + 18, 4, false) + Bytes(0, 4, false) + type;
}

/// The TIFF offset at which the builder puts a maker note (its size fixed by its placeholder).
inline std::uint32_t NotePosition(TRawLayout layout, const std::string& placeholder) {
    layout.MakerNote = placeholder;
    const std::string bytes = TiffRaw(layout).Bytes;
    return static_cast<std::uint32_t>(bytes.find(placeholder.substr(0, 8)));
}

/// A newer Olympus maker note: header, a Firmware text and the CameraSettings directory naming the
/// preview JPEG, which follows it inside the note (offsets from the note's start).
inline std::string OlympusNote(const std::string& jpeg) {
    std::string note = std::string("OLYMPUS\0II\3\0", 12);
    note += Bytes(2, 2, false) + Bytes(0x0207, 2, false) + Bytes(2, 2, false) + Bytes(8, 4, false) +
            Bytes(42, 4, false);
    note += Bytes(0x2020, 2, false) + Bytes(4, 2, false) + Bytes(1, 4, false) + Bytes(50, 4, false) +
            Bytes(0, 4, false);
    note += std::string("OM-1fw1\0", 8);
    note += Bytes(2, 2, false) + Bytes(0x0101, 2, false) + Bytes(4, 2, false) + Bytes(1, 4, false) +
            Bytes(80, 4, false);
    note += Bytes(0x0102, 2, false) + Bytes(4, 2, false) + Bytes(1, 4, false) +
            Bytes(static_cast<std::uint32_t>(jpeg.size()), 4, false) + Bytes(0, 4, false);
    return note + jpeg;
}

} // namespace containertest
