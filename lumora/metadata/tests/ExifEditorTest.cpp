// SPDX-License-Identifier: MIT
#include "lumora/metadata/ExifEditor.h"

#include "lumora/metadata/JpegSegments.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using exiftest::Bytes;
using exiftest::TDir;
using exiftest::TTiffBuilder;

/// An APP1 segment as a JPEG stream holds it: marker, length field, "Exif\0\0", the TIFF bytes.
std::string exifSegment(const std::string& tiff) {
    // The length field counts its own two bytes and the payload but not the marker, written high
    // byte first as the thumbnail test reads it back: a 100-byte payload gives 102.
    const std::string payload = exiftest::ExifPayload(tiff);
    return std::string("\xFF\xE1", 2) + Bytes(static_cast<std::uint32_t>(payload.size() + 2), 2, true) +
           payload;
}

/// IFD0 with orientation, width (SHORT), length (LONG), a text and the Exif pointer; the Exif directory with
/// the pixel sizes; IFD1 naming a thumbnail of `thumbnail` bytes placed behind the directories, followed
/// by `behind`.
std::string photoTiff(bool bigEndian, const std::string& thumbnail, const std::string& behind = {}) {
    const TTiffBuilder b(bigEndian);
    // The directories are built twice because the thumbnail's offset is a value inside IFD1 and is
    // only known once the layout is measured; a LONG keeps its four bytes whatever it holds, so
    // the build with offset 0 has the same size as the final one.
    const auto build = [&](std::uint32_t thumbnailOffset) {
        std::vector<TDir> dirs(3);
        // Width as a SHORT and length as a LONG let the refusal test show that only the LONG takes
        // 70000; the Exif pointer's 1 is the index of the Exif directory in dirs.
        dirs[0].Entries = {b.Short(0x0100, {640}), b.Long(0x0101, {480}), b.Ascii(0x010F, "Kamerawerk\0"),
                           b.Short(0x0112, {6}), TTiffBuilder::Pointer(0x8769, 1)};
        // Next is an index into dirs, so dirs[2] is chained behind IFD0 as IFD1.
        dirs[0].Next = 2;
        dirs[1].Entries = {b.Long(0xA002, {640}), b.Short(0xA003, {480})};
        dirs[2].Entries = {b.Short(0x0103, {6}), b.Long(0x0201, {thumbnailOffset}),
                           b.Long(0x0202, {static_cast<std::uint32_t>(thumbnail.size())})};
        // The -1 leaves IFD0's header offset to the builder, where other tests pass 0 or 8; the
        // thumbnail and then `behind` follow the directories.
        return b.Build(dirs, -1, thumbnail + behind);
    };
    // Everything before the thumbnail is header and directories, so that size is where the
    // thumbnail begins: 170 bytes built with a 5-byte thumbnail and nothing behind gives offset
    // 165.
    const std::size_t directories = build(0).size() - thumbnail.size() - behind.size();
    return build(static_cast<std::uint32_t>(directories));
}

/// Positions where two strings of equal length differ.
std::vector<std::size_t> differences(const std::string& a, const std::string& b) {
    std::vector<std::size_t> positions;
    // Only the common length is compared, so callers check equal sizes separately, or bytes added
    // at the end would go unseen.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            positions.push_back(i);
        }
    }
    return positions;
}

TEST(ExifEditor, ReadsAndChangesValuesWhereTheyStandInBothByteOrders) {
    // Each byte order builds its own segment, and SCOPED_TRACE tags any failure with "II" or "MM".
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        const std::string segment = exifSegment(photoTiff(bigEndian, "THUMB"));
        TExifEditor exif;
        ASSERT_TRUE(exif.Load(segment));
        EXPECT_EQ(exif.Value(TExifDirectory::Image, exifOrientation), 6u);
        EXPECT_EQ(exif.Value(TExifDirectory::Image, exifImageWidth), 640u);
        EXPECT_EQ(exif.Value(TExifDirectory::Image, exifImageLength), 480u);
        EXPECT_EQ(exif.Value(TExifDirectory::Exif, exifPixelXDimension), 640u);
        EXPECT_EQ(exif.Value(TExifDirectory::Exif, exifPixelYDimension), 480u);
        EXPECT_EQ(exif.Thumbnail(), "THUMB");
        // A tag is found only in its own directory.
        EXPECT_FALSE(exif.Value(TExifDirectory::Exif, exifOrientation));

        // Every change must succeed before its reread is checked, since the rereads below assume
        // all three were written.
        ASSERT_TRUE(exif.SetValue(TExifDirectory::Image, exifOrientation, 1));
        ASSERT_TRUE(exif.SetValue(TExifDirectory::Exif, exifPixelXDimension, 480));
        ASSERT_TRUE(exif.SetValue(TExifDirectory::Exif, exifPixelYDimension, 640));
        EXPECT_EQ(exif.Value(TExifDirectory::Image, exifOrientation), 1u);
        EXPECT_EQ(exif.Value(TExifDirectory::Exif, exifPixelXDimension), 480u);
        EXPECT_EQ(exif.Value(TExifDirectory::Exif, exifPixelYDimension), 640u);
        // Only the bytes of the three values changed (one byte each: 6 -> 1, 640 <-> 480 in the low byte,
        // and the high byte of each size).
        const std::vector<std::size_t> changed = differences(segment, exif.Segment());
        // Equal sizes show nothing was inserted or moved, which the count of changed positions
        // alone could not prove.
        ASSERT_EQ(exif.Segment().size(), segment.size());
        EXPECT_LE(changed.size(), 5u);
        // A fresh editor loading the edited bytes shows the changes live in the segment itself,
        // not only in the first editor's state.
        TExifEditor again;
        ASSERT_TRUE(again.Load(exif.Segment()));
        EXPECT_EQ(again.Value(TExifDirectory::Exif, exifPixelXDimension), 480u);
        EXPECT_EQ(again.Value(TExifDirectory::Image, exifOrientation), 1u);
    }
}

TEST(ExifEditor, RefusesChangesItCannotMakeInPlace) {
    // One editor serves all cases, so each refusal must leave the segment as it was or later cases
    // would compare against altered bytes.
    const std::string segment = exifSegment(photoTiff(false, "THUMB"));
    TExifEditor exif;
    ASSERT_TRUE(exif.Load(segment));
    const struct {
        const char* name;
        TExifDirectory directory;
        std::uint16_t tag;
        std::uint32_t value;
    } cases[] = {
        {"MissingTag", TExifDirectory::Image, 0x0131, 1},
        {"TextEntry", TExifDirectory::Image, 0x010F, 1},
        {"TooLargeForShort", TExifDirectory::Image, exifImageWidth, 70000},
        {"TagOfAnotherDirectory", TExifDirectory::Thumbnail, exifPixelXDimension, 1},
    };
    // MissingTag uses 0x0131, absent from photoTiff's IFD0; TextEntry is the ASCII entry; 70000
    // exceeds the 65535 a SHORT holds; the pixel size exists only in the Exif directory, not in
    // IFD1.
    for (const auto& c : cases) {
        EXPECT_FALSE(exif.SetValue(c.directory, c.tag, c.value)) << c.name;
        EXPECT_EQ(exif.Segment(), segment) << c.name;
    }
    // A LONG takes what a SHORT could not.
    EXPECT_TRUE(exif.SetValue(TExifDirectory::Image, exifImageLength, 70000));
}

TEST(ExifEditor, MalformedSegmentsAreReadOnlyAsFarAsTheyHold) {
    const TTiffBuilder b(false);
    std::vector<TDir> loop(2);
    // The Exif pointer also names index 0, so the sub-directory leads back to IFD0 as well as the
    // next link.
    loop[0].Entries = {b.Short(0x0112, {3}), TTiffBuilder::Pointer(0x8769, 0)};
    loop[0].Next = 0; // IFD1 is IFD0 again
    std::vector<TDir> farPointer(1);
    // The Exif pointer is a plain LONG whose value lies far beyond the segment.
    farPointer[0].Entries = {b.Short(0x0112, {8}), b.Long(0x8769, {0x7FFFFFF0})};
    std::vector<TDir> valueOutside(1);
    // Four SHORTs need eight bytes, more than the four-byte value field, so the field is taken as
    // an offset, and that offset lies outside the data; hence no orientation though the entry
    // exists.
    valueOutside[0].Entries = {TTiffBuilder::Raw(0x0112, 3, 4, Bytes(0xFFFFFF00u, 4, false))};
    std::string longCount = exifSegment(b.Build({TDir{{b.Short(0x0112, {1})}, -1, 0}}));
    // Byte 18 is TIFF offset 8, as the marker, length field and "Exif\0\0" take 2 + 2 + 6 bytes;
    // in little-endian order it is the low byte of IFD0's count, making it 127.
    longCount[18] = '\x7F'; // the entry count of IFD0 claims far more entries than the segment holds

    const struct {
        const char* name;
        std::string segment;
        bool loads;
        std::optional<std::uint32_t> orientation;
    } cases[] = {
        {"NoExifHeader", std::string("\xFF\xE1\x00\x08XMP\0\0\0", 10), false, std::nullopt},
        {"NoByteOrder", exifSegment(std::string("XX*\0\x08\0\0\0", 8)), false, std::nullopt},
        {"WrongMagicNumber", exifSegment(std::string("II\x2B\0\x08\0\0\0", 8)), false, std::nullopt},
        {"FirstDirectoryOutside", exifSegment(std::string("II*\0\xF0\0\0\0", 8)), false, std::nullopt},
        {"EntryCountPastTheEnd", longCount, false, std::nullopt},
        {"DirectoryLoop", exifSegment(b.Build(loop)), true, 3u},
        {"ExifPointerOutside", exifSegment(b.Build(farPointer)), true, 8u},
        {"ValueOutside", exifSegment(b.Build(valueOutside)), true, std::nullopt},
    };
    // The five broken headers must fail Load, while the last three load and give only what lies
    // inside the bytes: orientation 3 or 8 from IFD0, none for the value outside.
    for (const auto& c : cases) {
        TExifEditor exif;
        EXPECT_EQ(exif.Load(c.segment), c.loads) << c.name;
        EXPECT_EQ(exif.Value(TExifDirectory::Image, exifOrientation), c.orientation) << c.name;
        // No case names a thumbnail, and none has a readable Exif directory holding a pixel size,
        // so SetValue finds nothing to change.
        EXPECT_TRUE(exif.Thumbnail().empty()) << c.name;
        EXPECT_FALSE(exif.SetValue(TExifDirectory::Exif, exifPixelXDimension, 1)) << c.name;
    }
}

TEST(ExifEditor, ReplacesAThumbnailAtTheEndWithOneOfAnySize) {
    const std::string thumbnail(1000, 'T');
    // Sizes below, equal to and above the old one; each round builds a fresh segment since a
    // replacement alters the editor's segment.
    for (const std::size_t newSize : {std::size_t{400}, std::size_t{1000}, std::size_t{3000}}) {
        // Nothing is placed behind the thumbnail, so it is the last part of the segment.
        const std::string segment = exifSegment(photoTiff(true, thumbnail));
        TExifEditor exif;
        ASSERT_TRUE(exif.Load(segment));
        const std::string replacement(newSize, 'N');
        ASSERT_TRUE(exif.ReplaceThumbnail(replacement)) << newSize;
        EXPECT_EQ(exif.Thumbnail(), replacement);
        // The segment ends with the thumbnail: it shrinks or grows with it.
        const std::string& edited = exif.Segment();
        EXPECT_EQ(edited.size(), segment.size() - 1000 + newSize);
        // The JPEG length field at bytes 2 and 3, high byte first, must follow the new size.
        const std::size_t length =
            (static_cast<unsigned char>(edited[2]) << 8) | static_cast<unsigned char>(edited[3]);
        EXPECT_EQ(length, edited.size() - 2);
        // Before the thumbnail only the length field and the thumbnail's length value changed.
        const std::size_t thumbnailStart = segment.size() - 1000;
        // At most the two length-field bytes and two bytes of IFD1's big-endian length LONG
        // change: 1000 is 0x03E8, 400 is 0x0190 and 3000 is 0x0BB8, each differing from 1000 in
        // two bytes; for 1000 nothing before the thumbnail changes.
        EXPECT_LE(differences(segment.substr(0, thumbnailStart), edited.substr(0, thumbnailStart)).size(),
                  4u);
        // Reloading shows IFD1's new length covers the whole new thumbnail and IFD0 still reads.
        TExifEditor again;
        ASSERT_TRUE(again.Load(edited));
        EXPECT_EQ(again.Thumbnail(), replacement);
        EXPECT_EQ(again.Value(TExifDirectory::Image, exifOrientation), 6u);
    }
}

TEST(ExifEditor, ReplacesAThumbnailWithDataBehindItOnlyInItsOwnRoom) {
    // Data behind the thumbnail pins its end, so it cannot grow past its 100 bytes.
    const std::string behind = "MAKERDATA";
    const std::string segment = exifSegment(photoTiff(false, std::string(100, 'T'), behind));
    TExifEditor exif;
    ASSERT_TRUE(exif.Load(segment));
    EXPECT_EQ(exif.ThumbnailRoom(), 100u);
    // One byte too many is refused and leaves the segment untouched.
    EXPECT_FALSE(exif.ReplaceThumbnail(std::string(101, 'N')));
    EXPECT_EQ(exif.Segment(), segment);
    ASSERT_TRUE(exif.ReplaceThumbnail(std::string(60, 'N')));
    // The cleared rest stays its room: a thumbnail turned back fits again.
    EXPECT_EQ(exif.ThumbnailRoom(), 100u);
    EXPECT_EQ(exif.Segment().size(), segment.size());
    EXPECT_EQ(exif.Thumbnail(), std::string(60, 'N'));
    // The segment ends with the 100 thumbnail bytes and then the 9 bytes of behind, so this is the
    // first thumbnail byte.
    const std::size_t start = segment.size() - behind.size() - 100;
    // The 40 bytes the shorter thumbnail leaves are zeroed, and the data behind keeps its place.
    EXPECT_EQ(exif.Segment().substr(start + 60, 40), std::string(40, '\0'));
    EXPECT_EQ(exif.Segment().substr(segment.size() - behind.size()), behind);
    ASSERT_TRUE(exif.ReplaceThumbnail(std::string(100, 'M')));
    EXPECT_EQ(exif.Segment().substr(segment.size() - behind.size()), behind);
}

TEST(ExifEditor, NeverReplacesAThumbnailThatSharesItsBytesWithTheDirectories) {
    const TTiffBuilder b(false);
    // The thumbnail's offset and length claim the bytes of IFD0 itself.
    std::vector<TDir> dirs(2);
    dirs[0].Entries = {b.Short(0x0112, {6})};
    dirs[0].Next = 1;
    // Offset 8 with length 30 covers IFD0, which the builder places right after the 8-byte header.
    dirs[1].Entries = {b.Long(0x0201, {8}), b.Long(0x0202, {30})};
    const std::string segment = exifSegment(b.Build(dirs));
    TExifEditor exif;
    ASSERT_TRUE(exif.Load(segment));
    // Such a thumbnail can still be read; only replacing it is refused, shown as room 0.
    ASSERT_EQ(exif.Thumbnail().size(), 30u);
    EXPECT_EQ(exif.ThumbnailRoom(), 0u);
    EXPECT_FALSE(exif.ReplaceThumbnail("N"));
    EXPECT_EQ(exif.Segment(), segment);
    // Nor one whose bytes reach into a directory behind its start (the fuzzer's
    // ThumbnailReachingIntoADirectoryWasCleared): an unused directory's bytes first, then IFD0 and IFD1.
    std::vector<TDir> behind(3);
    behind[0].Entries = {b.Short(0x0131, {1})};
    behind[1].Entries = {b.Short(0x0112, {6})};
    behind[1].Next = 2;
    behind[2].Entries = {b.Long(0x0201, {8}), b.Long(0x0202, {30})};
    // The 26 sets IFD0's header offset: the unused one-entry directory at 8 takes 2 + 12 + 4 = 18
    // bytes, so IFD0 starts at 26 and the thumbnail's bytes 8 to 38 run into it.
    const std::string reaching = exifSegment(b.Build(behind, 26));
    // Load on the same editor replaces the earlier segment.
    ASSERT_TRUE(exif.Load(reaching));
    ASSERT_EQ(exif.Value(TExifDirectory::Image, exifOrientation), 6u);
    ASSERT_EQ(exif.Thumbnail().size(), 30u);
    EXPECT_EQ(exif.ThumbnailRoom(), 0u);
    EXPECT_FALSE(exif.ReplaceThumbnail("N"));
    EXPECT_EQ(exif.Segment(), reaching);
    // Nor one that would outgrow the segment's largest size.
    const std::string atEnd = exifSegment(photoTiff(false, "THUMB"));
    ASSERT_TRUE(exif.Load(atEnd));
    // 70000 bytes could not be described by the two-byte length field, whose largest value is
    // 65535.
    EXPECT_FALSE(exif.ReplaceThumbnail(std::string(70000, 'N')));
    EXPECT_EQ(exif.Segment(), atEnd);
}

TEST(JpegSegments, WalksTheSegmentsUpToTheScan) {
    // An APP1 with the XMP namespace, which FindExifSegment must pass over to reach the Exif APP1
    // behind it.
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>";
    const std::string exif = exiftest::ExifPayload(photoTiff(false, "THUMB"));
    // 0xC2 is the JPEG marker of a progressive frame, which the IsProgressiveJpeg expectation
    // below relies on.
    std::string jpeg = exiftest::Jpeg({{0xE0, "JFIF"}, {0xE1, xmp}, {0xE1, exif}, {0xC2, "frame"}});
    // Fill bytes before a marker are allowed.
    jpeg.insert(2, "\xFF\xFF");
    const std::vector<TJpegSegment> segments = JpegSegmentsUpToScan(jpeg);
    // The four given segments plus the start of scan (0xDA) at which the walk ends; the fill bytes
    // add no segment.
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments[0].Marker, 0xE0);
    EXPECT_EQ(segments[0].Payload(jpeg), "JFIF");
    EXPECT_EQ(segments[4].Marker, 0xDA);
    const std::optional<TJpegSegment> found = FindExifSegment(jpeg);
    ASSERT_TRUE(found);
    // Index 2 is the Exif APP1; the XMP APP1 at index 1 is skipped.
    EXPECT_EQ(found->Start, segments[2].Start);
    EXPECT_EQ(found->Payload(jpeg), exif);
    EXPECT_TRUE(IsProgressiveJpeg(jpeg));

    const struct {
        const char* name;
        std::string jpeg;
        std::size_t segments;
    } broken[] = {
        {"NoStartOfImage", jpeg.substr(2), 0},
        {"CutInsideTheExifSegment", jpeg.substr(0, segments[2].Start + 40), 2},
        {"GarbageBetweenSegments",
         jpeg.substr(0, segments[2].Start) + "garbage" + jpeg.substr(segments[2].Start), 2},
        {"LengthBelowTwo", jpeg.substr(0, segments[1].Start) + std::string("\xFF\xE1\x00\x01", 4), 1},
    };
    // Each broken input ends the walk before the Exif segment and the progressive frame, so
    // neither is found, while segments read before the break still count; NoStartOfImage drops the
    // first two bytes.
    for (const auto& c : broken) {
        EXPECT_EQ(JpegSegmentsUpToScan(c.jpeg).size(), c.segments) << c.name;
        EXPECT_FALSE(FindExifSegment(c.jpeg)) << c.name;
        EXPECT_FALSE(IsProgressiveJpeg(c.jpeg)) << c.name;
    }
}

} // namespace
