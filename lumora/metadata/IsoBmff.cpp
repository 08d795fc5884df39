// SPDX-License-Identifier: MIT
#include "lumora/metadata/IsoBmff.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Real files hold a few boxes per level and some dozens of items (the tiles of a grid picture); these
// caps only stop crafted files.
constexpr std::size_t kMaxBoxes = 256;
constexpr std::int64_t kMaxItems = 4096;
constexpr std::int64_t kMaxExtents = 256;
constexpr std::size_t kMaxBrands = 64;
constexpr std::int64_t kMaxProperties = 4096;
constexpr std::int64_t kUuidSize = 16;
// The "meta" box of a photo holds some kilobytes (a few more for the tiles of a grid picture).
constexpr std::int64_t kMaxMetaBytes = 4 * 1024 * 1024;
// How far into a THMB or PRVW box its JPEG stream may start (behind the box's own size fields).
constexpr std::int64_t kMaxPreviewHeader = 64;

struct TBox {
    std::uint32_t Type = 0;
    std::int64_t Start = 0;   ///< first byte of the box header
    std::int64_t Payload = 0; ///< first byte behind the box header
    std::int64_t End = 0;     ///< first byte behind the box
};

class TBoxWalker {
public:
    explicit TBoxWalker(TRandomSource& source) : mSource(source) {}

    std::uint64_t Number(std::int64_t at, int width) { return mSource.Unsigned(at, width, true); }

    /// The boxes one after another in [from, end); the walk ends at the first box that does not fit.
    std::vector<TBox> Children(std::int64_t from, std::int64_t end) {
        std::vector<TBox> boxes;
        end = std::min(end, mSource.Size());
        std::int64_t at = from;
        while (boxes.size() < kMaxBoxes && at >= 0 && end - at >= 8) {
            const std::uint64_t size32 = Number(at, 4);
            TBox box;
            box.Start = at;
            box.Type = static_cast<std::uint32_t>(Number(at + 4, 4));
            std::uint64_t size = size32;
            box.Payload = at + 8;
            if (size32 == 1) {
                if (end - at < 16) {
                    break;
                }
                size = Number(at + 8, 8);
                box.Payload = at + 16;
            } else if (size32 == 0) {
                size = static_cast<std::uint64_t>(end - at); // the box reaches to the end of its parent
            }
            if (size < static_cast<std::uint64_t>(box.Payload - at) ||
                size > static_cast<std::uint64_t>(end - at)) {
                break;
            }
            box.End = at + static_cast<std::int64_t>(size);
            boxes.push_back(box);
            at = box.End;
        }
        return boxes;
    }

    static std::optional<TBox> Find(const std::vector<TBox>& boxes, std::uint32_t type) {
        const auto it =
            std::find_if(boxes.begin(), boxes.end(), [type](const TBox& b) { return b.Type == type; });
        return it != boxes.end() ? std::optional(*it) : std::nullopt;
    }

private:
    TRandomSource& mSource;
};

/// One item location of "iloc": its construction method and extents (relative to the file or to "idat").
struct TItemLocation {
    std::uint32_t Item = 0;
    int Construction = 0; ///< 0 file offsets, 1 offsets into "idat"; others are not read
    std::vector<TByteRange> Extents;
};

/// Reads the "meta" box of a HEIF file from a copy in memory (its many small fields then cost no
/// reads of the file); positions in the copy count from the box start at mMetaOffset of the file.
class THeifReader {
public:
    THeifReader(TRandomSource& meta, std::int64_t metaOffset, std::int64_t fileSize, TIsoLayout& layout)
        : mWalker(meta), mMetaOffset(metaOffset), mFileSize(fileSize), mLayout(layout) {}

    void Read() {
        const std::vector<TBox> top = mWalker.Children(0, mFileSize);
        if (top.empty()) {
            return;
        }
        // "meta" is a full box: version and flags before its children.
        const std::vector<TBox> children = mWalker.Children(top.front().Payload + 4, top.front().End);
        if (const auto pitm = TBoxWalker::Find(children, FourCc("pitm"))) {
            const int width = mWalker.Number(pitm->Payload, 1) == 0 ? 2 : 4;
            if (pitm->End - pitm->Payload >= 4 + width) {
                mLayout.PrimaryItem = static_cast<std::uint32_t>(mWalker.Number(pitm->Payload + 4, width));
            }
        }
        std::optional<std::uint32_t> exifItem;
        if (const auto iinf = TBoxWalker::Find(children, FourCc("iinf"))) {
            exifItem = findExifItem(*iinf);
        }
        if (const auto iprp = TBoxWalker::Find(children, FourCc("iprp"))) {
            readImageSize(*iprp);
        }
        const auto iloc = TBoxWalker::Find(children, FourCc("iloc"));
        if (!exifItem || !iloc) {
            return;
        }
        const std::optional<TItemLocation> location = findLocation(*iloc, *exifItem);
        if (!location) {
            return;
        }
        std::int64_t base = 0;
        if (location->Construction == 1) {
            const auto idat = TBoxWalker::Find(children, FourCc("idat"));
            if (!idat) {
                return;
            }
            base = mMetaOffset + idat->Payload;
        } else if (location->Construction != 0) {
            return;
        }
        for (const TByteRange& extent : location->Extents) {
            if (extent.Offset > mFileSize - base) {
                return;
            }
            const std::int64_t start = base + extent.Offset;
            // Length 0 means "to the end of the data".
            const std::int64_t length = extent.Length == 0 ? mFileSize - start : extent.Length;
            if (length > mFileSize - start) {
                return;
            }
            mLayout.ExifExtents.push_back({start, length});
        }
    }

private:
    /// The id of the first item of type "Exif" in "iinf".
    std::optional<std::uint32_t> findExifItem(const TBox& iinf) {
        const int countWidth = mWalker.Number(iinf.Payload, 1) == 0 ? 2 : 4;
        for (const TBox& infe : mWalker.Children(iinf.Payload + 4 + countWidth, iinf.End)) {
            if (infe.Type != FourCc("infe")) {
                continue;
            }
            // Versions 2 and 3 name the item type: id (2 or 4 bytes), protection index (2), type (4).
            const std::uint64_t version = mWalker.Number(infe.Payload, 1);
            if (version < 2) {
                continue;
            }
            const int idWidth = version == 2 ? 2 : 4;
            const std::int64_t typePos = infe.Payload + 4 + idWidth + 2;
            if (typePos + 4 > infe.End) {
                continue;
            }
            if (mWalker.Number(typePos, 4) == FourCc("Exif")) {
                return static_cast<std::uint32_t>(mWalker.Number(infe.Payload + 4, idWidth));
            }
        }
        return std::nullopt;
    }

    /// The location of one item in "iloc" (versions 0 to 2); empty when the box does not parse.
    std::optional<TItemLocation> findLocation(const TBox& iloc, std::uint32_t item) {
        const std::uint64_t version = mWalker.Number(iloc.Payload, 1);
        if (version > 2) {
            return std::nullopt;
        }
        std::int64_t at = iloc.Payload + 4;
        const auto sizes = mWalker.Number(at, 2);
        const int offsetSize = static_cast<int>(sizes >> 12);
        const int lengthSize = static_cast<int>((sizes >> 8) & 0xF);
        const int baseOffsetSize = static_cast<int>((sizes >> 4) & 0xF);
        const int indexSize = version >= 1 ? static_cast<int>(sizes & 0xF) : 0;
        const auto validSize = [](int size) {
            return size == 0 || size == 4 || size == 8;
        };
        if (!validSize(offsetSize) || !validSize(lengthSize) || !validSize(baseOffsetSize) ||
            !validSize(indexSize)) {
            return std::nullopt;
        }
        at += 2;
        const int countWidth = version < 2 ? 2 : 4;
        const auto itemCount = static_cast<std::int64_t>(mWalker.Number(at, countWidth));
        at += countWidth;
        const auto field = [&](int width) -> std::optional<std::uint64_t> {
            if (at + width > iloc.End) {
                return std::nullopt;
            }
            const std::uint64_t value = mWalker.Number(at, width);
            at += width;
            return value;
        };
        // Extents of zero-width fields take no bytes, so the box size alone does not bound the loops.
        std::int64_t extentsLeft = kMaxItems * 16;
        for (std::int64_t i = 0; i < std::min(itemCount, kMaxItems); ++i) {
            TItemLocation location;
            const auto id = field(countWidth);
            const auto construction = version >= 1 ? field(2) : std::optional<std::uint64_t>(0);
            const auto dataReference = field(2);
            const auto baseOffset = field(baseOffsetSize);
            const auto extentCount = field(2);
            if (!id || !construction || !dataReference || !baseOffset || !extentCount) {
                return std::nullopt;
            }
            location.Item = static_cast<std::uint32_t>(*id);
            location.Construction = static_cast<int>(*construction & 0xF);
            for (std::uint64_t k = 0; k < *extentCount; ++k) {
                if (--extentsLeft < 0) {
                    return std::nullopt;
                }
                const auto index = field(indexSize);
                const auto offset = field(offsetSize);
                const auto length = field(lengthSize);
                if (!index || !offset || !length) {
                    return std::nullopt;
                }
                // Data in another file (a data reference other than 0) is never read.
                const auto fileSize = static_cast<std::uint64_t>(mFileSize);
                const bool usable = *dataReference == 0 && *baseOffset <= fileSize && *offset <= fileSize &&
                                    *length <= fileSize;
                if (location.Item == item && usable && static_cast<std::int64_t>(k) < kMaxExtents) {
                    location.Extents.push_back({static_cast<std::int64_t>(*baseOffset + *offset),
                                                static_cast<std::int64_t>(*length)});
                }
            }
            if (location.Item == item) {
                if (location.Extents.size() != *extentCount) {
                    return std::nullopt; // part of the item cannot be read: better none of it
                }
                return location;
            }
        }
        return std::nullopt;
    }

    /// Width and height from the "ispe" property that "ipma" associates with the primary item.
    void readImageSize(const TBox& iprp) {
        const std::vector<TBox> children = mWalker.Children(iprp.Payload, iprp.End);
        const auto ipco = TBoxWalker::Find(children, FourCc("ipco"));
        const auto ipma = TBoxWalker::Find(children, FourCc("ipma"));
        if (!ipco || !ipma) {
            return;
        }
        const std::vector<TBox> properties = mWalker.Children(ipco->Payload, ipco->End);
        const std::uint64_t version = mWalker.Number(ipma->Payload, 1);
        const bool wideIndex = (mWalker.Number(ipma->Payload + 1, 3) & 1) != 0;
        const int idWidth = version < 1 ? 2 : 4;
        std::int64_t at = ipma->Payload + 4;
        const auto entries = static_cast<std::int64_t>(mWalker.Number(at, 4));
        at += 4;
        for (std::int64_t i = 0; i < std::min(entries, kMaxItems) && at + idWidth + 1 <= ipma->End; ++i) {
            const auto item = static_cast<std::uint32_t>(mWalker.Number(at, idWidth));
            const auto associations = static_cast<std::int64_t>(mWalker.Number(at + idWidth, 1));
            at += idWidth + 1;
            const int indexWidth = wideIndex ? 2 : 1;
            for (std::int64_t k = 0;
                 k < std::min(associations, kMaxProperties) && at + indexWidth <= ipma->End; ++k) {
                const std::uint64_t raw = mWalker.Number(at, indexWidth);
                at += indexWidth;
                // The top bit marks an essential property; indices count from 1, 0 means none.
                const std::uint64_t index = raw & (wideIndex ? 0x7FFFu : 0x7Fu);
                if (item != mLayout.PrimaryItem || index == 0 || index > properties.size()) {
                    continue;
                }
                const TBox& property = properties[static_cast<std::size_t>(index - 1)];
                if (property.Type == FourCc("ispe") && property.End - property.Payload >= 12) {
                    mLayout.Width = static_cast<std::int64_t>(mWalker.Number(property.Payload + 4, 4));
                    mLayout.Height = static_cast<std::int64_t>(mWalker.Number(property.Payload + 8, 4));
                }
            }
        }
    }

    TBoxWalker mWalker;
    std::int64_t mMetaOffset;
    std::int64_t mFileSize;
    TIsoLayout& mLayout;
};

/// The JPEG stream of a THMB or PRVW box: from its start marker, which follows a few size fields, to
/// the end of the box.
void addPreview(TRandomSource& source, const TBox& box, TIsoLayout& layout) {
    const std::string head = source.Read(box.Payload, std::min(kMaxPreviewHeader, box.End - box.Payload));
    const std::size_t start = head.find("\xFF\xD8\xFF");
    if (start != std::string::npos) {
        const std::int64_t offset = box.Payload + static_cast<std::int64_t>(start);
        layout.Previews.push_back({offset, box.End - offset});
    }
}

/// The boxes inside a "uuid" box of a CR3 file, behind its 16-byte id (and, for the preview box, eight
/// more bytes): CMT1 to CMT4, THMB and PRVW.
void readCanonUuid(TRandomSource& source, TBoxWalker& walker, const TBox& uuid, TIsoLayout& layout) {
    constexpr std::array<std::uint32_t, 4> metadataBoxes{FourCc("CMT1"), FourCc("CMT2"), FourCc("CMT3"),
                                                         FourCc("CMT4")};
    for (const std::int64_t skip : {kUuidSize, kUuidSize + 8}) {
        for (const TBox& box : walker.Children(uuid.Payload + skip, uuid.End)) {
            const auto cmt = std::find(metadataBoxes.begin(), metadataBoxes.end(), box.Type);
            if (cmt != metadataBoxes.end()) {
                layout.CanonMetadata[static_cast<std::size_t>(cmt - metadataBoxes.begin())] = {
                    box.Payload, box.End - box.Payload};
            } else if (box.Type == FourCc("THMB") || box.Type == FourCc("PRVW")) {
                addPreview(source, box, layout);
            }
        }
    }
}

} // namespace

TIsoLayout ScanIsoBmff(TRandomSource& source) {
    TIsoLayout layout;
    TBoxWalker walker(source);
    const std::vector<TBox> top = walker.Children(0, source.Size());
    if (top.empty() || top.front().Type != FourCc("ftyp") || top.front().End - top.front().Payload < 8) {
        return layout;
    }
    const TBox& ftyp = top.front();
    std::vector<std::uint32_t> compatible;
    for (std::int64_t at = ftyp.Payload + 8; at + 4 <= ftyp.End && compatible.size() < kMaxBrands; at += 4) {
        compatible.push_back(static_cast<std::uint32_t>(walker.Number(at, 4)));
    }
    layout.Format = FormatOfBrands(static_cast<std::uint32_t>(walker.Number(ftyp.Payload, 4)), compatible);
    if (layout.Format == TImageFormat::Cr3) {
        for (const TBox& box : top) {
            if (box.Type == FourCc("moov")) {
                for (const TBox& child : walker.Children(box.Payload, box.End)) {
                    if (child.Type == FourCc("uuid")) {
                        readCanonUuid(source, walker, child, layout);
                    }
                }
            } else if (box.Type == FourCc("uuid")) {
                readCanonUuid(source, walker, box, layout);
            }
        }
    } else if (layout.Format != TImageFormat::Unknown) {
        if (const auto meta = TBoxWalker::Find(top, FourCc("meta"))) {
            const std::int64_t start = meta->Start;
            const std::string bytes = source.Read(start, std::min(meta->End - start, kMaxMetaBytes));
            TMemoryRandomSource metaSource(bytes);
            THeifReader(metaSource, start, source.Size(), layout).Read();
        }
    }
    return layout;
}
