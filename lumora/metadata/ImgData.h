// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/EndInd.h"
#include "lumora/metadata/ImageFormat.h"
#include "lumora/metadata/ImageInfo.h"
#include "support/SafeFile.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class TIPTCdata;
class TByteSource;
class TRandomSource;
struct TByteRange;
struct TIsoLayout;

/// How much of a JPEG file a read takes in.
enum class TReadExtent {
    Everything, ///< every segment up to the image data: Exif, IPTC, comment
    /// The segments up to the Exif segment (the first APP1): enough for the Exif tags, as the image list's
    /// cells and the capture time need them. IPTC and comment segments behind it are not read.
    ExifOnly,
};

/// One JPEG segment.
struct tSection {
    std::string Bytes; ///< the two length bytes and the payload (shorter when the file ends early)
    int Marker = 0;    ///< 0xE1 for APP1 and so on
    int Size = 0;      ///< the big-endian length field (counts the two length bytes)
};

/// An encoded image that the writer can save: the JPEG image class implements it, tests may fake it.
class TEncodedImage {
public:
    virtual ~TEncodedImage() = default;
    [[nodiscard]] virtual int Width() const = 0;
    [[nodiscard]] virtual int Height() const = 0;
    /// Writes the encoded bytes (a complete JPEG stream) to out; false on failure.
    virtual bool SaveToStream(std::ostream& out) const = 0;
};

/// The metadata of one image file: its JPEG segments (or TIFF buffer), the Exif tags and the IPTC data.
/// Create one per image, call ReadImageFile, ask HasExif and friends, read, destroy.
class TimgData : public tEndInd {
public:
    static constexpr int MaxSections = 20;

    /// buildCode: every caller passes 255.
    explicit TimgData(int buildCode = 255);
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    std::array<tSection, MaxSections> Sections; ///< slot k (1-based in the walk) is Sections[k - 1]
    bool ReadingTiff = false;
    int SectionCount = 0;
    tSection* ExifSection = nullptr;
    tSection* IptcSection = nullptr;
    tSection* CommentSection = nullptr;
    tSection* JfifSection = nullptr;

    std::string FileName; ///< the path as given
    std::chrono::system_clock::time_point FileDate{};
    std::int64_t FileSize = 0;
    std::string ErrorText; ///< "<none>" after a successful read

    std::unique_ptr<TImageInfo> Exif; ///< only when an APP1 segment (or a TIFF file) was read
    std::unique_ptr<TIPTCdata> Iptc;  ///< only when an APP13 segment was found
    TContainerFacts Container;        ///< the format (by content) and what its container says

    /// Reads the metadata of a file of any format the reader knows, told by its content: JPEG; TIFF
    /// and the TIFF-based raw files (CR2, NEF, NRW, ARW, SR2, DNG, ORF, RW2, PEF, SRW); RAF (the Exif
    /// data of its embedded JPEG); CR3 (its CMT boxes); HEIC, HEIF and AVIF (the Exif item). Reads only
    /// the structures the metadata needs, never a whole raw file. With TReadExtent::ExifOnly the walk of
    /// a JPEG ends behind its Exif segment; the Exif data read is the same.
    bool ReadImageFile(const std::string& fileName, TReadExtent extent = TReadExtent::Everything);
    /// Reads the metadata from bytes in memory, as ReadImageFile does for a JPEG or TIFF file (no file
    /// name, date or size). For tests and the fuzzer.
    bool ReadImageBytes(std::string_view bytes, bool asTiff);
    /// Reads the metadata of an image of any format from source, told by content as ReadImageFile does
    /// (no file name, date or size); extension (lower case, with its dot) as a file's would be. For
    /// tests and the fuzzers.
    bool ReadImageSource(TRandomSource& source, std::string_view extension = {});
    void Reset();

    [[nodiscard]] bool HasExif() const { return ExifSection != nullptr; }
    [[nodiscard]] bool HasMetadata() const {
        return ExifSection != nullptr || CommentSection != nullptr || IptcSection != nullptr;
    }
    [[nodiscard]] bool HasThumbnail() const;
    /// The comment segment's payload, sanitised for showing (control characters as '.', long texts cut);
    /// ask only when CommentSection is set. The segment's bytes stay as they are in CommentSection.
    [[nodiscard]] std::string CommentText() const;

    /// Writes image to target with the metadata segments of source (target when empty): Exif (sizes
    /// patched when adjustSize), else APP0, else a fixed JFIF header; then IPTC and comment; then the
    /// image's own stream without its APP0/APP1/APP13/COM. Through the safe writer: the target is replaced
    /// completely or not at all and keeps its permission bits and owner; `replace` says what happens to a
    /// link at the target (by default it is written at the link's destination). Returns false when writing
    /// failed (the target is then unchanged; errorNumber, when given, receives the errno value).
    bool WriteJpegWithMetadata(const TEncodedImage& image, const std::string& targetName, bool adjustSize,
                               const std::string& sourceName, int* errorNumber = nullptr,
                               TReplace replace = TReplace::Allowed);

private:
    bool readFrom(TByteSource& source);
    bool readJpegSegments(TByteSource& source);
    bool readContainer(TRandomSource& source, TContainerKind kind, std::string_view extension);
    bool readTiffStructure(TRandomSource& source, TContainerKind kind, std::string_view extension);
    bool readRaf(TRandomSource& source);
    bool readIsoBmff(TRandomSource& source);
    bool readExifItem(TRandomSource& source, const TIsoLayout& layout);
    bool readCanonBoxes(TRandomSource& source, const TIsoLayout& layout);
    bool readEmbeddedJpeg(TRandomSource& source, const TByteRange& jpeg);
    void decodeExifSegment();

    int mBuildCode;
    TReadExtent mExtent = TReadExtent::Everything;
};
