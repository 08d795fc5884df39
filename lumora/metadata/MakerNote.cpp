// SPDX-License-Identifier: MIT
#include "lumora/metadata/MakerNote.h"

#include "lumora/metadata/EndInd.h"
#include "lumora/metadata/ImageInfo.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MakerNoteTables.h"
#include "lumora/metadata/MetadataHooks.h"
#include "lumora/metadata/ValueRendering.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

/// Distance from a TIFF offset to its position in the Exif data (JPEG segment: length bytes and
/// "Exif\0\0" before the TIFF header).
constexpr std::int64_t kTiffHeaderPos = 8;
constexpr std::int64_t kEntrySize = 12;

std::string upperCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

/// What a maker's branch needs to know to pick its layout.
struct TMakerContext {
    const TImageInfo& Info;
    std::string_view MakerNote;
    bool FromTiff;
    /// Added to a TIFF offset to give its maker-note position.
    std::int64_t TiffOffsetBase;
};

TMakerLayout tiffRelative(const TMakerContext& context, std::span<const TTagRow> table, std::int64_t start) {
    return TMakerLayout{table, start, context.TiffOffsetBase, std::nullopt};
}

/// The character after the first blank of the model, or its first character when it has no blank.
bool modelNamesD(std::string_view model) {
    const std::size_t blank = model.find(' ');
    const std::size_t at = (blank == std::string_view::npos) ? 0 : blank + 1;
    return at < model.size() && model[at] == 'D';
}

std::optional<TMakerLayout> nikonLayout(const TMakerContext& context) {
    const std::string& version = context.Info.ExifVersion;
    // Newer Nikon notes carry their own TIFF header at maker-note byte 10; offsets count from there.
    const bool embeddedHeader = version > std::string("0210") || (version.empty() && context.FromTiff &&
                                                                  modelNamesD(context.Info.CameraModel));
    if (embeddedHeader) {
        return TMakerLayout{NikonTable2(), 18, 10, std::nullopt};
    }
    if (!context.MakerNote.starts_with("Nikon")) {
        return tiffRelative(context, NikonTable2(), 0);
    }
    return tiffRelative(context, NikonTable1(), 8);
}

std::optional<TMakerLayout> olympusLayout(const TMakerContext& context) {
    // Newer notes carry "OLYMPUS\0" and their own byte-order mark; the directory follows a 12-byte
    // header and offsets count from the note's start.
    const std::string_view note = context.MakerNote;
    if (note.starts_with(std::string_view("OLYMPUS\0", 8)) && note.size() >= 12) {
        const std::string_view order = note.substr(8, 2);
        if (order == "II" || order == "MM") {
            return TMakerLayout{OlympusTable(), 12, 0, order == "MM"};
        }
    }
    return tiffRelative(context, OlympusTable(), 8);
}

std::optional<TMakerLayout> casioLayout(const TMakerContext& context) {
    if (context.MakerNote.starts_with("QVC")) {
        return tiffRelative(context, CasioTable2(), 6);
    }
    return tiffRelative(context, CasioTable1(), 0);
}

std::optional<TMakerLayout> fujiLayout(const TMakerContext&) {
    // Fuji writes its note in Intel order whatever the image's order, with offsets from the note start.
    return TMakerLayout{FujiTable(), 12, 0, false};
}

std::optional<TMakerLayout> canonLayout(const TMakerContext& context) {
    return tiffRelative(context, CanonTable(), 0);
}

std::optional<TMakerLayout> seikoLayout(const TMakerContext& context) {
    return tiffRelative(context, SeikoTable(), 8);
}

std::optional<TMakerLayout> sanyoLayout(const TMakerContext& context) {
    return tiffRelative(context, SanyoTable(), 8);
}

std::optional<TMakerLayout> minoltaLayout(const TMakerContext& context) {
    return tiffRelative(context, MinoltaTable(), 0);
}

struct TMakerBranch {
    std::string_view Key; ///< first five characters of the camera maker, upper case
    std::optional<TMakerLayout> (*Choose)(const TMakerContext&);
};

constexpr std::array<TMakerBranch, 8> kMakerBranches{{
    {"NIKON", nikonLayout},
    {"OLYMP", olympusLayout},
    {"CASIO", casioLayout},
    {"FUJIF", fujiLayout},
    {"CANON", canonLayout},
    {"SEIKO", seikoLayout},
    {"SANYO", sanyoLayout},
    {"MINOL", minoltaLayout},
}};

/// Whether a directory could start at `start` of the note in this byte order: a sane entry count whose
/// entries fit into the note, and first entries of known data formats.
bool plausibleDirectory(std::string_view note, std::int64_t start, bool bigEndian) {
    tEndInd reader;
    reader.Buffer = note;
    reader.BigEndian = bigEndian;
    const std::optional<std::uint16_t> count = reader.TryRead16(start);
    if (!count || *count == 0 || !reader.Contains(start + 2, kEntrySize * std::int64_t{*count})) {
        return false;
    }
    const std::int64_t checked = std::min<std::int64_t>(*count, 4);
    for (std::int64_t i = 0; i < checked; ++i) {
        const std::uint16_t format = reader.Read16(start + 2 + kEntrySize * i + 2);
        if (format == 0 || format > 13) { // 13: a sub-directory, as some makers store them
            return false;
        }
    }
    return true;
}

/// The byte order of the maker directory: forced by the layout, else the image's when a directory in
/// that order is plausible, else the other order when that one is (notes written by other software or
/// with their own TIFF header), else the image's.
bool makerByteOrder(std::string_view note, const TMakerLayout& layout, bool imageOrder) {
    if (layout.BigEndian) {
        return *layout.BigEndian;
    }
    if (!plausibleDirectory(note, layout.Start, imageOrder) &&
        plausibleDirectory(note, layout.Start, !imageOrder)) {
        return !imageOrder;
    }
    return imageOrder;
}

/// Values never lie inside the note's own header or directory. When the smallest value offset points
/// there, the note was moved by a program that rewrote the Exif data without fixing the note's offsets
/// (which count from where it lay before); its values then start right behind the directory.
std::int64_t valueShift(const TImageInfo& info, const TMakerLayout& layout, std::int64_t count) {
    const std::int64_t directoryEnd = layout.Start + 2 + kEntrySize * count + 4;
    std::int64_t smallest = -1;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t entry = layout.Start + 2 + kEntrySize * i;
        if (!info.Contains(entry, kEntrySize)) {
            break;
        }
        const std::int64_t byteCount = std::int64_t{static_cast<std::uint32_t>(info.Read32(entry + 4))} *
                                       BytesPerComponent(info.Read16(entry + 2));
        if (byteCount > 4) {
            const std::int64_t position =
                std::int64_t{static_cast<std::uint32_t>(info.Read32(entry + 8))} + layout.OffsetBase;
            smallest = smallest < 0 ? position : std::min(smallest, position);
        }
    }
    return smallest >= 0 && smallest < directoryEnd ? directoryEnd - smallest : 0;
}

void readEntries(TImageInfo& info, std::string_view makerNote, std::int64_t makerNoteExifPos,
                 const TMakerLayout& layout) {
    const auto noteSize = static_cast<std::int64_t>(makerNote.size());
    const std::optional<std::uint16_t> count = info.TryRead16(layout.Start);
    if (!count) {
        throw std::out_of_range("maker directory starts beyond the maker note (byte " +
                                std::to_string(layout.Start) + " of " + std::to_string(noteSize) + ")");
    }
    // Values that run to the end of the note (or past it) are taken from the Exif data around it.
    tEndInd exif;
    exif.Buffer = info.ExifData();
    const std::int64_t offsetBase = layout.OffsetBase + valueShift(info, layout, *count);
    const TMakerTags& tags = MakerTags(layout.Table);
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::int64_t entry = layout.Start + 2 + kEntrySize * i;
        if (!info.Contains(entry, kEntrySize) || !info.SpendWork(kEntrySize)) {
            break;
        }
        const std::uint16_t tagNo = info.Read16(entry);
        const std::uint16_t format = info.Read16(entry + 2);
        const auto components = static_cast<std::uint32_t>(info.Read32(entry + 4));
        const std::int64_t byteCount = std::int64_t{components} * BytesPerComponent(format);

        const TMakerTag tag = tags.Find(tagNo);
        if (tag.Record == nullptr) {
            continue;
        }
        std::int64_t position = entry + 8;
        if (byteCount > 4) {
            position = std::int64_t{static_cast<std::uint32_t>(info.Read32(entry + 8))} + offsetBase;
        }
        std::string_view raw;
        if (position >= 0 && position + byteCount < noteSize) {
            raw = info.Bytes(position, byteCount);
        } else {
            raw = exif.Bytes(makerNoteExifPos + position, byteCount);
        }
        if (!info.SpendWork(raw.size())) {
            break;
        }

        TRawTag& record = info.Tags.AddRaw();
        record.Row = tag.Record;
        record.ValueList = tag.ValueList;
        // Either way the bytes lie at this place of the Exif data, of which the note is a part.
        record.Pos = makerNoteExifPos + position;
        record.ByteCount = byteCount;
        record.Length = static_cast<std::uint32_t>(raw.size());
        record.Format = format;
        record.Kind = TRenderKind::Maker;
        record.BigEndian = info.BigEndian;
    }
}

} // namespace

TmsInfo::TmsInfo(TImageInfo& info)
    : mInfo(info), mFromTiff(info.FromTiff),
      mMakerNotePos(info.MakerNotePos + kTiffHeaderPos - info.OffsetBase) {}

std::optional<TMakerLayout> TmsInfo::ChooseLayout() const {
    const std::string key = upperCase(std::string_view(mInfo.CameraMake).substr(0, 5));
    const TMakerContext context{mInfo, mInfo.MakerNoteRaw, mFromTiff, kTiffHeaderPos - mMakerNotePos};
    for (const TMakerBranch& branch : kMakerBranches) {
        if (branch.Key == key) {
            return branch.Choose(context);
        }
    }
    return std::nullopt;
}

bool TmsInfo::DecodeMakerNote() {
    const std::optional<TMakerLayout> layout = ChooseLayout();
    if (!layout) {
        return false;
    }
    ReadMakerDirectory(mInfo, mInfo.MakerNoteRaw, mInfo.MakerNotePos, *layout);
    MakerUpper = upperCase(mInfo.CameraMake);
    return true;
}

void ReadMakerDirectory(TImageInfo& info, std::string_view makerNote, std::int64_t makerNoteExifPos,
                        const TMakerLayout& layout) {
    const TBufferSwitch toMakerNote(info, makerNote, makerByteOrder(makerNote, layout, info.BigEndian));
    try {
        readEntries(info, makerNote, makerNoteExifPos, layout);
    } catch (const std::exception& error) {
        info.Parent().ErrorText = std::string("Error Detected = ") + error.what();
    }
}

bool DecodeMakerNote(TImageInfo& info) {
    TmsInfo makerNote(info);
    return makerNote.DecodeMakerNote();
}
