// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImgData.h"

#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImageFileKind.h"
#include "lumora/metadata/IptcData.h"
#include "lumora/metadata/IsoBmff.h"
#include "lumora/metadata/MakerNote.h"
#include "lumora/metadata/MakerNoteTables.h"
#include "lumora/metadata/RafHeader.h"
#include "lumora/metadata/RandomSource.h"
#include "lumora/metadata/TiffScan.h"
#include "lumora/metadata/ValueRendering.h"
#include "support/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

/// Sequential bytes of an image: a file opened for reading or bytes in memory.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    /// Reads up to n bytes into dst; fewer at the end of the data.
    virtual std::size_t Read(char* dst, std::size_t n) = 0;
    /// Bytes not yet read (an upper bound for allocations).
    [[nodiscard]] virtual std::int64_t Remaining() const = 0;
    /// Tells the source that the reader takes nothing behind the bytes it asks for next, so a file
    /// source reads no further ahead than those.
    virtual void EndAfterNextRead() {}

    int GetByte() {
        char c = 0;
        return Read(&c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
    }
    /// Appends up to n bytes to out; never allocates beyond the bytes present.
    std::size_t Append(std::string& out, std::int64_t n) {
        const std::int64_t wanted = std::clamp<std::int64_t>(n, 0, Remaining());
        out.reserve(out.size() + static_cast<std::size_t>(wanted));
        return AppendBytes(out, static_cast<std::size_t>(wanted));
    }

protected:
    /// Appends up to n bytes to out, whose capacity already holds them.
    virtual std::size_t AppendBytes(std::string& out, std::size_t n) {
        const std::size_t old = out.size();
        out.resize(old + n);
        const std::size_t got = Read(out.data() + old, n);
        out.resize(old + got);
        return got;
    }
};

namespace {

// The most of a TIFF-structured file the directory reader gets: its tables and values lie together in
// some kilobytes; a table or value further away from IFD0 is not read.
constexpr std::int64_t kMaxTiffWindow = 4 * 1024 * 1024;
// The Exif data of a HEIF file and the metadata boxes of a CR3 file are some kilobytes.
constexpr std::int64_t kMaxContainerExif = 4 * 1024 * 1024;
constexpr std::string_view kFixedJfifHeader{
    "\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00", 18};

class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::string_view bytes) : mBytes(bytes) {}
    std::size_t Read(char* dst, std::size_t n) override {
        const std::size_t count = std::min(n, mBytes.size() - mPos);
        std::copy_n(mBytes.data() + mPos, count, dst);
        mPos += count;
        return count;
    }
    [[nodiscard]] std::int64_t Remaining() const override {
        return static_cast<std::int64_t>(mBytes.size() - mPos);
    }

private:
    std::string_view mBytes;
    std::size_t mPos = 0;
};

// Files are read in blocks of this size: one read holds the segments up to the start of scan of most
// images without copying much of the compressed data behind them.
constexpr std::size_t kReadBlock = 16 * 1024;

// One block per thread, reused from file to file: fresh memory for every image costs page faults that
// take longer than the parsing.
char* readBlock() {
    thread_local const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kReadBlock);
    return block.get();
}

class TFileSource final : public TByteSource {
public:
    explicit TFileSource(TReadOnlyFile& file) : mFile(file), mSize(file.Facts().Size), mBlock(readBlock()) {}
    void EndAfterNextRead() override { mLastRead = true; }
    std::size_t Read(char* dst, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            if (mPos == mFill) {
                if (n - done >= kReadBlock) {
                    // Large segments go straight into their destination.
                    const std::size_t got = mFile.Read(dst + done, n - done);
                    done += got;
                    mConsumed += static_cast<std::int64_t>(got);
                    break;
                }
                mFill = mFile.Read(mBlock, kReadBlock);
                mPos = 0;
                if (mFill == 0) {
                    break;
                }
            }
            const std::size_t take = std::min(n - done, mFill - mPos);
            std::copy_n(mBlock + mPos, take, dst + done);
            mPos += take;
            done += take;
            mConsumed += static_cast<std::int64_t>(take);
        }
        return done;
    }
    [[nodiscard]] std::int64_t Remaining() const override {
        return std::max<std::int64_t>(0, mSize - mConsumed);
    }

protected:
    // Bytes already in the read block are appended directly, without zero-filling the target first:
    // most segments of an image come from the one block read at its start.
    std::size_t AppendBytes(std::string& out, std::size_t n) override {
        std::size_t done = 0;
        while (done < n) {
            if (mPos == mFill) {
                // The rest of a large segment, or of the last one the reader takes, goes straight into
                // its destination: a block read would copy bytes that are never looked at.
                if (n - done >= kReadBlock || mLastRead) {
                    return done + TByteSource::AppendBytes(out, n - done);
                }
                mFill = mFile.Read(mBlock, kReadBlock);
                mPos = 0;
                if (mFill == 0) {
                    break;
                }
            }
            const std::size_t take = std::min(n - done, mFill - mPos);
            out.append(mBlock + mPos, take);
            mPos += take;
            done += take;
            mConsumed += static_cast<std::int64_t>(take);
        }
        return done;
    }

private:
    TReadOnlyFile& mFile;
    std::int64_t mSize;
    std::int64_t mConsumed = 0;
    char* mBlock;
    std::size_t mFill = 0;
    std::size_t mPos = 0;
    bool mLastRead = false;
};

/// The bytes of one stretch of a random-access source read from its start, as the JPEG walk reads a
/// file: for the JPEG that a raw file embeds.
class TRangeSource final : public TByteSource {
public:
    TRangeSource(TRandomSource& source, const TByteRange& range)
        : mSource(source), mPos(range.Offset), mEnd(range.End()) {}
    std::size_t Read(char* dst, std::size_t n) override {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, static_cast<std::uint64_t>(Remaining())));
        const std::size_t got = mSource.ReadInto(mPos, dst, wanted);
        mPos += static_cast<std::int64_t>(got);
        return got;
    }
    [[nodiscard]] std::int64_t Remaining() const override { return std::max<std::int64_t>(0, mEnd - mPos); }

private:
    TRandomSource& mSource;
    std::int64_t mPos;
    std::int64_t mEnd;
};

// The extension with its dot, as std::filesystem names it ("" for ".profile"), without building a path.
std::string lowerExtension(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") {
        return {};
    }
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A segment as stored in a file: marker and its bytes. The length field is made to match the bytes
// actually held, so a segment cut short in its source cannot swallow the following data.
void writeSegment(std::ostream& out, const tSection& section) {
    if (section.Bytes.size() < 2 || section.Bytes.size() > 0xFFFF) {
        return;
    }
    std::string bytes = section.Bytes;
    bytes[0] = static_cast<char>((bytes.size() >> 8) & 0xFF);
    bytes[1] = static_cast<char>(bytes.size() & 0xFF);
    out.put(static_cast<char>(0xFF));
    out.put(static_cast<char>(section.Marker));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Position behind the encoder's own APP0, APP1, APP13 and COM segments (each skipped once, in this
// order, only when it stands at the current position).
std::size_t skipOwnSegments(std::string_view encoded) {
    std::size_t pos = 2;
    for (const unsigned char marker : {0xE0, 0xE1, 0xED, 0xFE}) {
        if (pos + 3 >= encoded.size() || static_cast<unsigned char>(encoded[pos + 1]) != marker) {
            continue;
        }
        const std::size_t length = (std::size_t{static_cast<unsigned char>(encoded[pos + 2])} << 8) |
                                   static_cast<unsigned char>(encoded[pos + 3]);
        pos = std::min(encoded.size(), pos + length + 2);
    }
    return std::min(pos, encoded.size());
}

} // namespace

TimgData::TimgData(int buildCode) : mBuildCode(buildCode) {}

TimgData::~TimgData() = default;

void TimgData::Reset() {
    SectionCount = 0;
    for (tSection& section : Sections) {
        section = tSection{};
    }
    ExifSection = nullptr;
    IptcSection = nullptr;
    CommentSection = nullptr;
    JfifSection = nullptr;
    FileName.clear();
    FileDate = {};
    FileSize = 0;
    ErrorText.clear();
    Exif.reset();
    Iptc.reset();
    BigEndian = false;
    Buffer = {};
    ReadingTiff = false;
    Container = {};
}

bool TimgData::HasThumbnail() const {
    return ExifSection != nullptr && Exif != nullptr && Exif->ThumbStart > 21 && Exif->ThumbLength > 256;
}

std::string TimgData::CommentText() const {
    if (CommentSection == nullptr || CommentSection->Size <= 2) {
        return {};
    }
    const std::string_view bytes = CommentSection->Bytes;
    return SanitizeText(bytes.substr(std::min<std::size_t>(2, bytes.size()),
                                     static_cast<std::size_t>(CommentSection->Size - 2)));
}

bool TimgData::ReadImageFile(const std::string& fileName, TReadExtent extent) {
    Reset();
    mExtent = extent;
    try {
        const std::string ext = lowerExtension(fileName);
        TReadOnlyFile file;
        const bool opened = file.Open(fileName);
        const std::optional<TFileFacts> facts = opened ? file.Facts() : QueryFile(fileName);
        if (!facts || facts->IsDirectory) {
            return false;
        }
        FileName = fileName;
        FileDate = facts->LastWrite;
        FileSize = facts->Size;
        ErrorText = "Not an EXIF file";
        if (!opened) {
            return false;
        }
        // A JPEG file goes straight to the segment walk, which reads the file once from its start;
        // only a file that does not start as a JPEG is looked at for its format.
        if (IsJpegFileName(fileName)) {
            TFileSource source(file);
            const bool ok = readFrom(source);
            if (Container.Format == TImageFormat::Jpeg) {
                return ok;
            }
        }
        TFileRandomSource source(file);
        const TContainerKind kind = ContainerKindOf(source.Read(0, kSniffBytes));
        if (kind == TContainerKind::Jpeg) {
            TFileSource stream(file);
            return readFrom(stream);
        }
        return readContainer(source, kind, ext);
    } catch (const std::exception&) {
        ErrorText = "Illegal Exif construction";
        return false;
    }
}

bool TimgData::ReadImageBytes(std::string_view bytes, bool asTiff) {
    Reset();
    mExtent = TReadExtent::Everything;
    try {
        ErrorText = "Not an EXIF file";
        if (asTiff) {
            // Whatever the magic number, a byte-order mark makes a TIFF structure here.
            if (!bytes.starts_with("II") && !bytes.starts_with("MM")) {
                return false;
            }
            // ORF and RW2 keep their own magic numbers; any other is read as a plain TIFF.
            const TContainerKind kind = ContainerKindOf(bytes.substr(0, kSniffBytes));
            TMemoryRandomSource source(bytes);
            return readContainer(
                source,
                kind == TContainerKind::Orf || kind == TContainerKind::Rw2 ? kind : TContainerKind::Tiff, {});
        }
        TMemorySource source(bytes);
        return readFrom(source);
    } catch (const std::exception&) {
        ErrorText = "Illegal Exif construction";
        return false;
    }
}

bool TimgData::ReadImageSource(TRandomSource& source, std::string_view extension) {
    Reset();
    mExtent = TReadExtent::Everything;
    try {
        ErrorText = "Not an EXIF file";
        const TContainerKind kind = ContainerKindOf(source.Read(0, kSniffBytes));
        if (kind == TContainerKind::Jpeg) {
            TRangeSource stream(source, {0, source.Size()});
            return readFrom(stream);
        }
        return readContainer(source, kind, extension);
    } catch (const std::exception&) {
        ErrorText = "Illegal Exif construction";
        return false;
    }
}

bool TimgData::readFrom(TByteSource& source) {
    bool ok = false;
    try {
        ok = readJpegSegments(source);
    } catch (const TFormatError&) {
        // A formatter failed in IFD0: the read ends, the tags read so far stay.
        ok = false;
    }
    if (ok) {
        ErrorText = "<none>";
    }
    return ok;
}

bool TimgData::readContainer(TRandomSource& source, TContainerKind kind, std::string_view extension) {
    bool ok = false;
    try {
        switch (kind) {
        case TContainerKind::Tiff:
        case TContainerKind::Orf:
        case TContainerKind::Rw2:
            ok = readTiffStructure(source, kind, extension);
            break;
        case TContainerKind::Raf:
            ok = readRaf(source);
            break;
        case TContainerKind::IsoBmff:
            ok = readIsoBmff(source);
            break;
        case TContainerKind::Unknown:
        case TContainerKind::Jpeg:
            break;
        }
    } catch (const TFormatError&) {
        // A formatter failed in IFD0: the read ends, the tags read so far stay.
        ReadingTiff = false;
        ok = false;
    }
    if (ok) {
        ErrorText = "<none>";
    }
    return ok;
}

bool TimgData::readJpegSegments(TByteSource& source) {
    if (source.GetByte() != 0xFF || source.GetByte() != 0xD8) {
        return false;
    }
    Container.Format = TImageFormat::Jpeg;
    SectionCount = 0;
    while (SectionCount < MaxSections) {
        int marker = 0;
        do {
            marker = source.GetByte();
        } while (marker == 0xFF);
        if (marker < 0) {
            break;
        }
        ++SectionCount;
        tSection& section = Sections[static_cast<std::size_t>(SectionCount - 1)];
        section = tSection{};
        section.Marker = marker;
        const bool exifSegment = marker == 0xE1 && SectionCount <= 5 && ExifSection == nullptr;
        bool cutShort = source.Append(section.Bytes, 2) < 2;
        if (!cutShort) {
            section.Size = (static_cast<unsigned char>(section.Bytes[0]) << 8) |
                           static_cast<unsigned char>(section.Bytes[1]);
            const std::int64_t payload = section.Size - 2;
            if (exifSegment && mExtent == TReadExtent::ExifOnly) {
                source.EndAfterNextRead();
            }
            cutShort =
                payload > 0 && static_cast<std::int64_t>(source.Append(section.Bytes, payload)) < payload;
        }

        if (SectionCount == 5 && ExifSection == nullptr && IptcSection == nullptr &&
            CommentSection == nullptr) {
            break;
        }
        switch (marker) {
        case 0xD9:
        case 0xDA:
            return HasMetadata();
        case 0xE0:
            JfifSection = &section;
            break;
        case 0xE1:
            if (!exifSegment) {
                section = tSection{};
                --SectionCount;
            } else {
                ExifSection = &section;
                Exif = std::make_unique<TImageInfo>(*this, mBuildCode);
                decodeExifSegment();
                if (mExtent == TReadExtent::ExifOnly) {
                    return true;
                }
            }
            break;
        case 0xED:
            if (IptcSection == nullptr) {
                IptcSection = &section;
                Iptc = std::make_unique<TIPTCdata>(*this);
            }
            break;
        case 0xFE:
            CommentSection = &section;
            break;
        default:
            break;
        }
        if (cutShort) {
            break;
        }
    }
    return HasMetadata();
}

void TimgData::decodeExifSegment() {
    const std::string_view bytes = ExifSection->Bytes;
    if (bytes.substr(std::min<std::size_t>(2, bytes.size()), 5) != std::string_view("Exif\0", 5)) {
        ErrorText = "Incorrect Exif header";
        return;
    }
    const std::string_view order = bytes.substr(std::min<std::size_t>(8, bytes.size()), 2);
    if (order != "II" && order != "MM") {
        ErrorText = "Invalid Exif alignment marker";
        return;
    }
    BigEndian = order == "MM";
    Buffer = bytes;
    Exif->SetExifData(bytes, BigEndian);
    const std::int32_t ifd0 = Exif->Read32(12);
    Exif->ReadDirectory((ifd0 == 0 ? 8 : static_cast<std::int64_t>(ifd0)) + 8, 8, TDirKind::Main,
                        static_cast<std::int64_t>(bytes.size()));
    Exif->Compute35mm();
}

bool TimgData::readTiffStructure(TRandomSource& source, TContainerKind kind, std::string_view extension) {
    const TTiffLayout layout = ScanTiff(source, kind == TContainerKind::Rw2);
    const TImageFormat format = TiffFormat(layout, kind, extension);
    const auto setFacts = [this, &layout, format] {
        const auto [width, height] = TiffFullSize(layout, format);
        Container.Format = format;
        Container.Width = width;
        Container.Height = height;
    };
    // Panasonic keeps the Exif directory and maker note in the JPEG it embeds when IFD0 has none.
    if (format == TImageFormat::Rw2 && !layout.ExifDirectory && layout.PanasonicJpeg.Length > 0 &&
        readEmbeddedJpeg(source, layout.PanasonicJpeg)) {
        setFacts();
        return true;
    }
    const TByteRange window = MetadataWindow(layout, kMaxTiffWindow);
    ReadingTiff = true;
    SectionCount = 1;
    tSection& section = Sections[0];
    section.Bytes = source.Read(window.Offset, window.Length);
    section.Size = static_cast<int>(section.Bytes.size());
    ExifSection = &section;
    BigEndian = layout.BigEndian;
    Buffer = section.Bytes;
    Exif = std::make_unique<TImageInfo>(*this, mBuildCode);
    Exif->FromTiff = true;
    // Positions in the buffer are file offsets less the window's start.
    Exif->OffsetBase = -window.Offset;
    Exif->SetExifData(section.Bytes, BigEndian);
    Exif->ReadDirectory(layout.Ifd0 - window.Offset, -window.Offset, TDirKind::Main,
                        static_cast<std::int64_t>(section.Bytes.size()));
    Exif->Compute35mm();
    ReadingTiff = false;
    setFacts();
    return true;
}

bool TimgData::readEmbeddedJpeg(TRandomSource& source, const TByteRange& jpeg) {
    TRangeSource stream(source, jpeg);
    return readJpegSegments(stream);
}

bool TimgData::readRaf(TRandomSource& source) {
    const TRafLayout layout = ScanRaf(source);
    const bool ok = layout.Jpeg.Length > 0 && readEmbeddedJpeg(source, layout.Jpeg);
    Container.Format = TImageFormat::Raf;
    Container.Width = layout.Width;
    Container.Height = layout.Height;
    return ok;
}

bool TimgData::readIsoBmff(TRandomSource& source) {
    const TIsoLayout layout = ScanIsoBmff(source);
    if (layout.Format == TImageFormat::Unknown) {
        return false;
    }
    const bool ok =
        layout.Format == TImageFormat::Cr3 ? readCanonBoxes(source, layout) : readExifItem(source, layout);
    Container.Format = layout.Format;
    Container.PrimaryItem = layout.PrimaryItem;
    if (layout.Format != TImageFormat::Cr3) {
        Container.Width = layout.Width;
        Container.Height = layout.Height;
    } else if (Exif != nullptr) {
        // The Exif directory's PixelX/YDimension, else IFD0's size (the tags' first values).
        const auto size = [this](std::string_view exifName, std::string_view ifd0Name) {
            const int value = Exif->TagInt(exifName);
            return std::int64_t{value > 0 ? value : Exif->TagInt(ifd0Name)};
        };
        Container.Width = size("ExifImageWidth", "ImageWidth");
        Container.Height = size("ExifImageLength", "ImageLength");
    }
    return ok;
}

bool TimgData::readExifItem(TRandomSource& source, const TIsoLayout& layout) {
    std::string payload;
    for (const TByteRange& extent : layout.ExifExtents) {
        const std::int64_t room = kMaxContainerExif - static_cast<std::int64_t>(payload.size());
        payload += source.Read(extent.Offset, std::min(extent.Length, room));
    }
    if (payload.size() < 4) {
        return false;
    }
    // The item starts with the distance from its fifth byte to the TIFF header; some writers count it
    // wrongly but put "Exif\0\0" there, as in a JPEG segment.
    tEndInd reader;
    reader.Buffer = payload;
    reader.BigEndian = true;
    std::int64_t tiffStart = 4 + std::int64_t{static_cast<std::uint32_t>(reader.Read32(0))};
    const auto startsTiff = [&reader](std::int64_t at) {
        const std::string_view order = reader.Bytes(at, 2);
        return order == "II" || order == "MM";
    };
    if (!startsTiff(tiffStart) && reader.Bytes(4, 6) == std::string_view("Exif\0\0", 6)) {
        tiffStart = 10;
    }
    if (!startsTiff(tiffStart)) {
        return false;
    }
    // The reader takes the item as it takes a JPEG's Exif segment: length bytes, "Exif\0\0", TIFF data.
    const std::string_view tiff = reader.Bytes(tiffStart, static_cast<std::int64_t>(payload.size()));
    SectionCount = 1;
    tSection& section = Sections[0];
    section.Marker = 0xE1;
    section.Bytes.reserve(8 + tiff.size());
    section.Bytes.append("\0\0Exif\0\0", 8).append(tiff);
    section.Size = static_cast<int>(section.Bytes.size());
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(section.Bytes.size(), 0xFFFF));
    section.Bytes[0] = static_cast<char>(length >> 8);
    section.Bytes[1] = static_cast<char>(length & 0xFF);
    ExifSection = &section;
    Exif = std::make_unique<TImageInfo>(*this, mBuildCode);
    decodeExifSegment();
    return true;
}

bool TimgData::readCanonBoxes(TRandomSource& source, const TIsoLayout& layout) {
    // CMT1 to CMT4 each hold a TIFF structure with offsets from its own header; they are read into one
    // buffer, each directory with its box's position as base.
    std::array<TByteRange, 4> placed{};
    std::string bytes;
    for (std::size_t k = 0; k < layout.CanonMetadata.size(); ++k) {
        const TByteRange& box = layout.CanonMetadata[k];
        const std::int64_t room = kMaxContainerExif - static_cast<std::int64_t>(bytes.size());
        const std::string payload = source.Read(box.Offset, std::min(box.Length, room));
        placed[k] = {static_cast<std::int64_t>(bytes.size()), static_cast<std::int64_t>(payload.size())};
        bytes += payload;
    }
    if (bytes.empty()) {
        return false;
    }
    SectionCount = 1;
    tSection& section = Sections[0];
    section.Bytes = std::move(bytes);
    section.Size = static_cast<int>(section.Bytes.size());
    ExifSection = &section;
    Buffer = section.Bytes;
    Exif = std::make_unique<TImageInfo>(*this, mBuildCode);
    Exif->FromTiff = true;
    Exif->SetExifData(section.Bytes, false);
    // The byte order and IFD offset of the TIFF structure in box k; empty when it has no valid header.
    const auto header = [this, &placed](std::size_t k) -> std::optional<std::pair<bool, std::int64_t>> {
        const std::string_view order =
            Exif->ExifData().substr(static_cast<std::size_t>(placed[k].Offset),
                                    std::min<std::size_t>(2, static_cast<std::size_t>(placed[k].Length)));
        if (order != "II" && order != "MM") {
            return std::nullopt;
        }
        tEndInd reader;
        reader.Buffer = Exif->ExifData();
        reader.BigEndian = order == "MM";
        return std::pair{reader.BigEndian,
                         std::int64_t{static_cast<std::uint32_t>(reader.Read32(placed[k].Offset + 4))}};
    };
    const auto readBox = [&](std::size_t k, TDirKind kind) {
        if (const auto tiff = header(k)) {
            Exif->BigEndian = BigEndian = tiff->first;
            Exif->ReadDirectory(placed[k].Offset + tiff->second, placed[k].Offset, kind, placed[k].End());
        }
    };
    readBox(0, TDirKind::Main);
    readBox(1, TDirKind::Main);
    readBox(3, TDirKind::Gps);
    const auto note = header(2);
    if (note && TrimText(Exif->CameraMake).starts_with("Canon")) {
        const std::string_view bytesOfNote = Exif->ExifData().substr(
            static_cast<std::size_t>(placed[2].Offset), static_cast<std::size_t>(placed[2].Length));
        Exif->MakerNoteRaw = bytesOfNote;
        Exif->MakerNotePos = placed[2].Offset;
        // Canon's maker directory, with offsets from the box's own TIFF header.
        ReadMakerDirectory(*Exif, bytesOfNote, placed[2].Offset,
                           TMakerLayout{CanonTable(), note->second, 0, note->first});
        Exif->HasMakerNote = true;
    }
    Exif->Compute35mm();
    return true;
}

bool TimgData::WriteJpegWithMetadata(const TEncodedImage& image, const std::string& targetName,
                                     bool adjustSize, const std::string& sourceName, int* errorNumber,
                                     TReplace replace) {
    ReadImageFile(sourceName.empty() ? targetName : sourceName);
    std::ostringstream out;
    bool encoded = false;
    if (!HasMetadata()) {
        encoded = image.SaveToStream(out);
    } else {
        if (adjustSize && Exif != nullptr) {
            Exif->PatchImageSize(image.Height(), image.Width());
        }
        out.write("\xFF\xD8", 2);
        // A TIFF source's buffer is no JPEG segment; such a target gets the plain JFIF header.
        if (ExifSection != nullptr && !(Exif != nullptr && Exif->FromTiff)) {
            writeSegment(out, *ExifSection);
        } else if (JfifSection != nullptr) {
            writeSegment(out, *JfifSection);
        } else {
            out.write(kFixedJfifHeader.data(), static_cast<std::streamsize>(kFixedJfifHeader.size()));
        }
        if (IptcSection != nullptr) {
            writeSegment(out, *IptcSection);
        }
        if (CommentSection != nullptr) {
            writeSegment(out, *CommentSection);
        }
        std::ostringstream encodedStream;
        encoded = image.SaveToStream(encodedStream);
        const std::string bytes = std::move(encodedStream).str();
        const std::size_t rest = skipOwnSegments(bytes);
        out.write(bytes.data() + rest, static_cast<std::streamsize>(bytes.size() - rest));
    }
    if (!encoded || !out) {
        if (errorNumber != nullptr) {
            *errorNumber = EINVAL;
        }
        return false;
    }
    // The photo is replaced completely or not at all, keeping its permissions and owner.
    return WriteFileSafely(fs::path(targetName), out.view(), replace, errorNumber);
}
