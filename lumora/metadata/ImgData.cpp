// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImgData.h"

#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImageFileKind.h"
#include "lumora/metadata/IptcData.h"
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

constexpr std::int64_t kMaxTiffBytes = 256000;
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
                if (n - done >= kReadBlock) {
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
};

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

bool TimgData::ReadImageFile(const std::string& fileName) {
    Reset();
    try {
        const TImageFileKind kind = ImageFileKind(fileName);
        const bool isJpeg = kind == TImageFileKind::Jpeg;
        const bool isTiff = kind == TImageFileKind::Tiff;
        TReadOnlyFile file;
        const bool opened = (isJpeg || isTiff) && file.Open(fileName);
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
        TFileSource source(file);
        return readFrom(source, isTiff);
    } catch (const std::exception&) {
        ErrorText = "Illegal Exif construction";
        return false;
    }
}

bool TimgData::ReadImageBytes(std::string_view bytes, bool asTiff) {
    Reset();
    try {
        ErrorText = "Not an EXIF file";
        TMemorySource source(bytes);
        return readFrom(source, asTiff);
    } catch (const std::exception&) {
        ErrorText = "Illegal Exif construction";
        return false;
    }
}

bool TimgData::readFrom(TByteSource& source, bool asTiff) {
    bool ok = false;
    try {
        if (asTiff) {
            ReadingTiff = true;
            ok = readTiffFile(source);
            ReadingTiff = false;
        } else {
            ok = readJpegSegments(source);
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
        bool cutShort = source.Append(section.Bytes, 2) < 2;
        if (!cutShort) {
            section.Size = (static_cast<unsigned char>(section.Bytes[0]) << 8) |
                           static_cast<unsigned char>(section.Bytes[1]);
            const std::int64_t payload = section.Size - 2;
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
            if (SectionCount > 5 || ExifSection != nullptr) {
                section = tSection{};
                --SectionCount;
            } else {
                ExifSection = &section;
                Exif = std::make_unique<TImageInfo>(*this, mBuildCode);
                decodeExifSegment();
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

bool TimgData::readTiffFile(TByteSource& source) {
    std::string header;
    source.Append(header, 8);
    const std::string_view order = std::string_view(header).substr(0, 2);
    if (order != "II" && order != "MM") {
        return false;
    }
    SectionCount = 1;
    tSection& section = Sections[0];
    source.Append(section.Bytes, kMaxTiffBytes);
    section.Size = static_cast<int>(section.Bytes.size());
    ExifSection = &section;
    BigEndian = order == "MM";
    Buffer = section.Bytes;
    Exif = std::make_unique<TImageInfo>(*this, mBuildCode);
    Exif->FromTiff = true;
    Exif->SetExifData(section.Bytes, BigEndian);
    // IFD0 is taken to start at file offset 8 whatever the header says; offsets are file offsets.
    Exif->ReadDirectory(0, -8, TDirKind::Main, static_cast<std::int64_t>(section.Bytes.size()));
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
