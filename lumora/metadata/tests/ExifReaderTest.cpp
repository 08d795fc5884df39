// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImageFileKind.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/ValueRendering.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using exiftest::Jpeg;
using exiftest::TDir;
using exiftest::TTiffBuilder;

namespace fs = std::filesystem;

// Counts records by name, so a directory read twice would show as 2.
int countTag(const TImageInfo& exif, const std::string& name) {
    return static_cast<int>(std::count_if(exif.Tags.begin(), exif.Tags.end(),
                                          [&name](const TTagEntry& t) { return t.Name == name; }));
}

// Keeps the records' order, which the tests compare as read order.
std::vector<std::string> tagNames(const TTagList& tags) {
    std::vector<std::string> names;
    for (const TTagEntry& t : tags) {
        names.emplace_back(t.Name);
    }
    return names;
}

/// A typical camera layout: IFD0 (Make, Model, DateTime, ExifOffset), Exif IFD, IFD1 as thumbnail.
std::string cameraTiff(bool big, bool withOriginal) {
    const TTiffBuilder b(big);
    // Next 2 chains dirs[2] as IFD1, and Pointer(0x8769, 1) leads to the Exif directory at index
    // 1.
    TDir ifd0{{TTiffBuilder::Ascii(0x010F, std::string("Canon\0", 6)),
               TTiffBuilder::Ascii(0x0110, std::string("EOS 40D\0", 8)),
               TTiffBuilder::Ascii(0x0132, std::string("2008:07:31 10:38:11\0", 20)),
               TTiffBuilder::Pointer(0x8769, 1)},
              2};
    // The Exif directory holds flash 0x19, width 100 as a SHORT, height 68 as a LONG and exposure
    // 1/160.
    TDir exif{{b.Short(0x9209, {0x19}), b.Short(0xA002, {100}), b.Long(0xA003, {68}),
               b.Rational(0x829A, {{1, 160}})}};
    // Put first so the test can show it wins over IFD0's DateTime.
    if (withOriginal) {
        exif.Entries.insert(exif.Entries.begin(),
                            TTiffBuilder::Ascii(0x9003, std::string("2008:05:30 15:56:01\0", 20)));
    }
    // IFD1's offset and length values 4000 and 3000 lie past the bytes built; the
    // thumbnail-section test reads them back as listed values.
    TDir ifd1{{b.Short(0x0103, {6}), b.Long(0x0201, {4000}), b.Long(0x0202, {3000})}};
    // Thumbnail bytes so that the rest of the segment after IFD1 is longer than 256 bytes.
    return b.Build({ifd0, exif, ifd1}, -1, std::string(400, '\xAA'));
}

TEST(ExifReaderTest, ReadsACameraLayoutInBothByteOrders) {
    for (const bool big : {false, true}) {
        TimgData image;
        ASSERT_TRUE(
            image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(cameraTiff(big, true))}}), false));
        ASSERT_TRUE(image.HasExif());
        EXPECT_EQ(image.ErrorText, "<none>");
        const TImageInfo& exif = *image.Exif;
        EXPECT_EQ(exif.CameraMake, "Canon");
        EXPECT_EQ(exif.CameraModel, "EOS 40D");
        EXPECT_EQ(exif.DateTime, "2008:05:30 15:56:01") << "DateTimeOriginal wins over IFD0's DateTime";
        EXPECT_EQ(exif.Width, 100);
        EXPECT_EQ(exif.Height, 68);
        EXPECT_EQ(exif.FlashValue, 0x19);
        // The lower-case name still finds the record, and the rational 1/160 renders with its
        // unit.
        EXPECT_EQ(exif.TagValue("exposuretime"), "1/160 sec");
        EXPECT_EQ(exif.TagInt("ExifImageLength"), 68);
        // Sub-directory records come before the pointer that leads to them.
        EXPECT_EQ(
            tagNames(exif.Tags),
            (std::vector<std::string>{"Make", "Model", "DateTime", "DateTimeOriginal", "Flash",
                                      "ExifImageWidth", "ExifImageLength", "ExposureTime", "ExifOffset"}));
        EXPECT_TRUE(image.HasThumbnail());
        // Cells are height x width, the date as day.month.year, the time with a leading space,
        // then model and make.
        EXPECT_EQ(ImageListCells(image),
                  (std::vector<std::string>{"68x100", "30.05.2008", " 15:56:01", "EOS 40D", "Canon"}));
    }
}

TEST(ExifReaderTest, DateTimeWithoutOriginalAndCellsWithoutData) {
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(cameraTiff(false, false))}}), false));
    // Without DateTimeOriginal, IFD0's DateTime fills the field.
    EXPECT_EQ(image.Exif->DateTime, "2008:07:31 10:38:11");

    const TTiffBuilder b(false);
    TimgData bare;
    ASSERT_TRUE(bare.ReadImageBytes(
        Jpeg({{0xE1, exiftest::ExifPayload(b.Build({TDir{{b.Short(0x0112, {1})}}}))}}), false));
    // With only an orientation, the cells keep their separators "x" and ".." around empty values.
    EXPECT_EQ(ImageListCells(bare), (std::vector<std::string>{"x", "..", "", "", ""}));

    TimgData none;
    // A file with no APP1 fails, shows five "-" cells and an empty summary.
    EXPECT_FALSE(none.ReadImageBytes(Jpeg({{0xE0, "JFIF"}}), false));
    EXPECT_EQ(none.ErrorText, "Not an EXIF file");
    EXPECT_EQ(ImageListCells(none), (std::vector<std::string>(5, "-")));
    EXPECT_EQ(SummaryText(none), "");
}

TEST(ExifReaderTest, SegmentWalkLimits) {
    const std::string exif = exiftest::ExifPayload(cameraTiff(false, true));
    struct TWalkCase {
        const char* Label;
        std::vector<std::pair<int, std::string>> Segments;
        bool HasExif;
        int SectionCount;
    };
    // SectionCount is one above the segments the walk keeps: four kept in the first and second
    // cases give 5, the fifth being unread in the second; all five in the third give 6; five in
    // the fourth with the sixth unread give 6; in the last the dropped APP1 leaves two, giving 3.
    const std::vector<TWalkCase> cases = {
        {"Exif as 4th segment", {{0xE0, "a"}, {0xE2, "b"}, {0xDB, "c"}, {0xE1, exif}}, true, 5},
        {"Exif as 5th segment without earlier metadata: walk stops",
         {{0xE0, "a"}, {0xE2, "b"}, {0xE2, "c"}, {0xDB, "d"}, {0xE1, exif}},
         false,
         5},
        {"Exif as 5th segment after a comment",
         {{0xFE, "hi"}, {0xE2, "b"}, {0xE2, "c"}, {0xDB, "d"}, {0xE1, exif}},
         true,
         6},
        {"Exif as 6th segment is dropped",
         {{0xFE, "hi"}, {0xE2, "b"}, {0xE2, "c"}, {0xDB, "d"}, {0xDB, "e"}, {0xE1, exif}},
         false,
         6},
        {"second APP1 dropped, slot reused",
         {{0xE1, exif}, {0xE1, "http://ns.adobe.com/xap/1.0/"}, {0xDB, "q"}},
         true,
         3},
    };
    for (const TWalkCase& c : cases) {
        TimgData image;
        // The result is not asserted, since the cases without Exif fail to read.
        image.ReadImageBytes(Jpeg(c.Segments), false);
        EXPECT_EQ(image.HasExif(), c.HasExif) << c.Label;
        EXPECT_EQ(image.SectionCount, c.SectionCount) << c.Label;
        if (c.HasExif) {
            EXPECT_EQ(image.Exif->CameraMake, "Canon") << c.Label;
        }
    }
}

TEST(ExifReaderTest, WalkStopsAtStartOfScanAndFillBytes) {
    std::string file = Jpeg({{0xFE, "first"}});
    file.insert(2, "\xFF\xFF\xFF");                  // fill bytes before the first marker
    file += std::string("\xFF\xFE\x00\x07later", 9); // a comment after the scan is never read
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(file, false));
    EXPECT_EQ(image.CommentText(), "first");
    // The comment plus one more section; the comment after the scan is not counted.
    EXPECT_EQ(image.SectionCount, 2);
}

TEST(ExifReaderTest, BadHeadersStillCountAsExifSegment) {
    const std::string tiff = cameraTiff(false, true);
    struct THeaderCase {
        const char* Label;
        std::string Payload;
    };
    // Whatever its content, the first APP1 becomes the Exif section, read with no tags and no
    // error.
    const THeaderCase cases[] = {
        {"Incorrect Exif header", "Exox\0\0" + tiff},
        {"Invalid Exif alignment marker", std::string("Exif\0\0", 6) + "XX" + tiff.substr(2)},
        {"XMP in the first APP1", "http://ns.adobe.com/xap/1.0/\0<x/>"},
        {"segment of one byte", "E"},
    };
    for (const THeaderCase& c : cases) {
        TimgData image;
        EXPECT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, c.Payload}}), false)) << c.Label;
        EXPECT_TRUE(image.HasExif()) << c.Label;
        EXPECT_TRUE(image.Exif->Tags.empty()) << c.Label;
        EXPECT_EQ(image.ErrorText, "<none>") << c.Label;
        EXPECT_FALSE(image.HasThumbnail()) << c.Label;
    }
}

TEST(ExifReaderTest, Ifd0OffsetZeroReadsAtOffsetEight) {
    const TTiffBuilder b(true);
    TimgData image;
    // Big-endian with a header offset of 0; the reader still finds IFD0 at 8.
    ASSERT_TRUE(image.ReadImageBytes(
        Jpeg({{0xE1, exiftest::ExifPayload(b.Build({TDir{{TTiffBuilder::Ascii(0x010F, "Nikon")}}}, 0))}}),
        false));
    EXPECT_EQ(image.Exif->CameraMake, "Nikon");
}

TEST(ExifReaderTest, ThumbnailConditions) {
    const TTiffBuilder b(false);
    struct TThumbCase {
        const char* Label;
        std::uint32_t NextRaw;
        std::size_t Tail;
        bool Expected;
    };
    // NextRaw is IFD1's raw offset: 21 gives no thumbnail even with 2000 bytes after it, 22 does.
    const TThumbCase cases[] = {
        {"IFD1 offset 21", 21, 2000, false},
        {"IFD1 offset 22 and long rest", 22, 2000, true},
        {"rest of 256 bytes", 0, 0, false},
        {"no IFD1", 0, 2000, false},
    };
    for (const TThumbCase& c : cases) {
        TDir ifd0{{b.Short(0x0112, {1})}, -1, c.NextRaw};
        std::string tiff = b.Build({ifd0}, -1, std::string(c.Tail, '\0'));
        // Taking IFD1's offset 100 as ThumbStart, the 319-byte tail makes the TIFF 26 + 319 = 345
        // bytes, the payload 351 and Size 353, so ThumbLength = 353 + 3 - 100 = 256, which is
        // expected not to be enough.
        if (std::string(c.Label) == "rest of 256 bytes") {
            // ThumbLength = Size + 3 - ThumbStart with Size = payload + 2: make it exactly 256.
            tiff = b.Build({TDir{{b.Short(0x0112, {1})}, -1, 100}}, -1,
                           std::string(100 + 256 - 3 - 2 - 6 - 26, '\0'));
        }
        TimgData image;
        ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(tiff)}}), false)) << c.Label;
        EXPECT_EQ(image.HasThumbnail(), c.Expected)
            << c.Label << " start " << image.Exif->ThumbStart << " length " << image.Exif->ThumbLength;
    }
}

TEST(ExifReaderTest, ThumbnailSectionReadsIfd1EveryTime) {
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(cameraTiff(false, true))}}), false));
    const std::vector<TMetadataSection> sections = MetadataSections(image);
    // The main Exif section and the thumbnail section built from IFD1.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1].Kind, TSectionKind::Thumbnail);
    EXPECT_EQ(sections[1].Lines,
              (std::vector<std::string>{"Compression = Jpeg", "JPEGInterchange Format = 4000",
                                        "JPEGInterchange Format Length = 3000"}));
    // MetadataSections has already read IFD1 once, so this second read leaves 3 + 3 tags.
    image.Exif->ReadThumbnailDirectory();
    EXPECT_EQ(image.Exif->ThumbTags.size(), 6u) << "a second read appends the same tags again";
    EXPECT_EQ(image.Exif->ThumbCompression, 6);
}

TEST(ExifReaderTest, DirectoryLoopsAreCut) {
    const TTiffBuilder b(false);
    // IFD0 -> Exif -> Interop -> back to Exif and to IFD0; GPS pointing to itself.
    const TDir ifd0{{TTiffBuilder::Ascii(0x010F, "Make"), TTiffBuilder::Pointer(0x8769, 1),
                     TTiffBuilder::Pointer(0x8825, 3)}};
    const TDir exif{{b.Short(0x9209, {1}), TTiffBuilder::Pointer(0xA005, 2)}};
    const TDir interop{
        {TTiffBuilder::Pointer(0x8769, 1), TTiffBuilder::Pointer(0x014A, 0), b.Short(0x0112, {6})}};
    const TDir gps{{TTiffBuilder::Pointer(0x8825, 3), b.Short(0x001E, {1}), b.Short(0x001F, {1})}};
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(
        Jpeg({{0xE1, exiftest::ExifPayload(b.Build({ifd0, exif, interop, gps}))}}), false));
    const TImageInfo& info = *image.Exif;
    // Each directory is read once despite the loops: Make from IFD0, Flash from Exif, Orientation
    // from the interop directory, GPSDifferential from GPS.
    EXPECT_EQ(countTag(info, "Make"), 1);
    EXPECT_EQ(countTag(info, "Flash"), 1);
    EXPECT_EQ(countTag(info, "Orientation"), 1);
    EXPECT_EQ(countTag(info, "GPSDifferential"), 1);
    EXPECT_EQ(countTag(info, "Unknown"), 0) << "GPS tag 31 is not listed";
}

TEST(ExifReaderTest, HostileCountsAndOffsetsStayInsideTheSegment) {
    const TTiffBuilder b(false);
    const TDir ifd0{{
        TTiffBuilder::Raw(0x010E, 2, 0xFFFFFFFF, exiftest::Bytes(20, 4, false)),         // huge ASCII count
        TTiffBuilder::Raw(0x0111, 4, 0x40000000, exiftest::Bytes(0xFFFFFFF0, 4, false)), // offset far away
        TTiffBuilder::Raw(0x0117, 5, 3, exiftest::Bytes(0x7FFFFFFF, 4, false)), // offset near INT_MAX
        TTiffBuilder::Raw(0x8769, 4, 1, exiftest::Bytes(0xFFFFFFF8, 4, false)), // sub-dir at -8 + 8
        TTiffBuilder::Raw(0x8825, 4, 1, exiftest::Bytes(0x7FFFFFFF, 4, false)), // GPS beyond the end
        TTiffBuilder::Raw(0x0131, 2, 6, std::string("Gimp\0\0", 6)),
    }};
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(b.Build({ifd0}))}}), false));
    // The two closing NULs of "Gimp\0\0" render as a single dot.
    EXPECT_EQ(image.Exif->TagValue("Software"), "Gimp.") << "siblings after bad entries are read";
    // No record holds more bytes than the Exif section, whatever count or offset its entry claims.
    for (const TTagEntry& tag : image.Exif->Tags) {
        EXPECT_LE(tag.Raw.size(), image.ExifSection->Bytes.size()) << tag.Name;
    }
}

TEST(ExifReaderTest, IllegallySizedDirectoryIsSkippedSiblingsGoOn) {
    const TTiffBuilder b(false);
    std::string tiff = b.Build(
        {TDir{{b.Short(0x0112, {1}), TTiffBuilder::Pointer(0x8769, 1)}}, TDir{{b.Short(0x9209, {1})}}});
    // Make the Exif directory claim 5000 entries.
    const std::size_t exifDirPos = 8 + 2 + 2 * 12 + 4;
    // 5000 entries of 12 bytes claim 60000 bytes, far beyond the segment.
    tiff.replace(exifDirPos, 2, exiftest::Bytes(5000, 2, false));
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(tiff)}}), false));
    // IFD0's records stay while nothing from the oversized directory is read.
    EXPECT_EQ(tagNames(image.Exif->Tags), (std::vector<std::string>{"Orientation", "ExifOffset"}));
}

TEST(ExifReaderTest, AValueAFormatterCannotReadLosesNoTags) {
    // A Flash entry with two values and a shutter speed beyond 2^62 once ended their directory, and in
    // IFD0 the whole read ("Not an EXIF file"): now they show the plain rendering and every tag stays.
    const TTiffBuilder b(false);
    // The Exif directory holds exposure as a SHORT, flash with two values, a rational shutter
    // speed of 63/1 and a width after them.
    const std::string sub = b.Build(
        {TDir{{TTiffBuilder::Ascii(0x010F, std::string("Make\0", 5)), TTiffBuilder::Pointer(0x8769, 1),
               TTiffBuilder::Ascii(0x0110, std::string("Model\0", 6))}},
         TDir{{b.Short(0x829A, {1}), b.Short(0x9209, {1, 2}), b.Rational(0x9201, {{63, 1}}, 10),
               b.Short(0xA002, {9})}}});
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(sub)}}), false));
    // All seven records stay, the sub-directory's before ExifOffset and Model after it.
    EXPECT_EQ(tagNames(image.Exif->Tags),
              (std::vector<std::string>{"Make", "ExposureTime", "Flash", "ShutterSpeedValue",
                                        "ExifImageWidth", "ExifOffset", "Model"}));
    EXPECT_EQ(image.Exif->TagValue("Flash"), "1, 2");
    EXPECT_EQ(image.Exif->TagValue("ShutterSpeedValue"), "63/1");
    // The width behind the unrenderable values is still read into Width.
    EXPECT_EQ(image.Exif->Width, 9);

    const std::string top = b.Build({TDir{{TTiffBuilder::Ascii(0x010F, std::string("Make\0", 5)),
                                           b.Short(0x9209, {1, 2}), TTiffBuilder::Ascii(0x0110, "M\0")}}});
    TimgData inIfd0;
    EXPECT_TRUE(inIfd0.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(top)}, {0xFE, "c"}}), false));
    EXPECT_EQ(inIfd0.ErrorText, "<none>");
    EXPECT_EQ(tagNames(inIfd0.Exif->Tags), (std::vector<std::string>{"Make", "Flash", "Model"}));
    EXPECT_EQ(inIfd0.Exif->CameraModel, "M");
    EXPECT_EQ(inIfd0.CommentText(), "c") << "the walk goes on after the Exif segment";
}

TEST(ExifReaderTest, ThumbnailValuesNeverReplaceThePhotos) {
    // IFD1 carrying its own size, date, maker and model once overwrote the photo's ("Dimensions: 320 x
    // 240" for a 3264x2448 photo, the thumbnail's date as photo date).
    const TTiffBuilder b(true);
    // IFD1 carries its own make, model, size, compression, date and flash, each differing from the
    // photo's.
    const std::string tiff = b.Build(
        {TDir{{TTiffBuilder::Ascii(0x010F, std::string("Cam\0", 4)), TTiffBuilder::Ascii(0x0110, "X1\0"),
               TTiffBuilder::Ascii(0x0132, std::string("2010:01:02 03:04:05\0", 20)),
               TTiffBuilder::Pointer(0x8769, 1)},
              2},
         TDir{{b.Short(0x9209, {1}), b.Long(0xA002, {3264}), b.Long(0xA003, {2448})}},
         TDir{{TTiffBuilder::Ascii(0x010F, "Thm\0"), TTiffBuilder::Ascii(0x0110, "T\0"),
               b.Short(0x0100, {320}), b.Short(0x0101, {240}), b.Short(0x0103, {6}),
               TTiffBuilder::Ascii(0x0132, std::string("2011:11:11 11:11:11\0", 20)), b.Short(0x9209, {0})}}},
        -1, std::string(400, '\xAA'));
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(tiff)}}), false));
    ASSERT_TRUE(image.HasThumbnail());
    const std::vector<TMetadataSection> sections = MetadataSections(image);
    ASSERT_EQ(sections.size(), 2u);
    // One line for each of IFD1's seven entries.
    EXPECT_EQ(sections[1].Lines.size(), 7u) << "the thumbnail's tags are all listed";
    const TImageInfo& exif = *image.Exif;
    // The photo's fields come from IFD0 and the Exif directory only.
    EXPECT_EQ(exif.CameraMake, "Cam");
    EXPECT_EQ(exif.CameraModel, "X1");
    EXPECT_EQ(exif.DateTime, "2010:01:02 03:04:05");
    EXPECT_EQ(exif.Width, 3264);
    EXPECT_EQ(exif.Height, 2448);
    EXPECT_EQ(exif.FlashValue, 1);
    EXPECT_EQ(exif.ThumbCompression, 6);
    const std::string summary = SummaryText(image);
    // Summary lines are separated by CR LF, so each line is searched with both neighbours.
    EXPECT_NE(summary.find("\r\nDimensions: 3264 x 2448\r\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\nPhoto Date: 2010:01:02 03:04:05\r\n"), std::string::npos) << summary;
}

TEST(ExifReaderTest, SizeTagsWithTwoValuesGiveTheirFirstInTheCell) {
    // A Kodak photo whose size tags hold two values each showed "78, 0x100, 0".
    const TTiffBuilder b(false);
    // Each size tag holds two SHORTs, the second being 0.
    const std::string tiff = b.Build({TDir{{TTiffBuilder::Pointer(0x8769, 1)}},
                                      TDir{{b.Short(0xA002, {100, 0}), b.Short(0xA003, {78, 0})}}});
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(tiff)}}), false));
    // The cell takes the first value of each: height 78, width 100.
    EXPECT_EQ(ImageListCells(image)[0], "78x100");
    EXPECT_EQ(image.Exif->TagValue("ExifImageLength"), "78, 0") << "the tag's own line shows both";
    EXPECT_EQ(image.Exif->Width, 100);
    EXPECT_EQ(image.Exif->Height, 78);
}

TEST(ExifReaderTest, TextsFromTheImageAreSanitised) {
    const TTiffBuilder b(false);
    // The "UNICODE\0" prefix is followed by the little-endian 16-bit text "Set", a line feed and
    // "x".
    const std::string comment = std::string("UNICODE\0", 8) + std::string("S\0e\0t\0\n\0x\0", 10);
    const std::string tiff =
        b.Build({TDir{{TTiffBuilder::Ascii(0x010F, std::string("Ca\x1b[2Jnon\0", 10)),
                       TTiffBuilder::Pointer(0x8769, 1)}},
                 TDir{{TTiffBuilder::Raw(0x9286, 7, static_cast<std::uint32_t>(comment.size()), comment),
                       TTiffBuilder::Raw(0x9C9C, 1, 8, std::string("A\0\r\0B\0\0\0", 8))}}});
    // 65533 bytes is the largest payload a segment can carry, 65535 minus the length field's own
    // two bytes.
    const std::string longComment(65533, 'c');
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(
        Jpeg({{0xE1, exiftest::ExifPayload(tiff)}, {0xFE, std::string("eins\r\nzwei\0\x1b", 12)}}), false));
    const TImageInfo& exif = *image.Exif;
    // The escape byte becomes a dot; the printable rest stays.
    EXPECT_EQ(exif.CameraMake, "Ca.[2Jnon");
    EXPECT_EQ(exif.UserComment, "Set.x") << "16-bit text decoded, the line break as a dot";
    EXPECT_EQ(exif.TagValue("UserComment"), "Set.x");
    // The carriage return becomes a dot and the closing NUL is dropped.
    EXPECT_EQ(exif.TagValue("Comments"), "A.B");
    // CR, LF, NUL and the escape byte each become a dot.
    EXPECT_EQ(image.CommentText(), "eins..zwei..");

    TimgData big;
    ASSERT_TRUE(big.ReadImageBytes(Jpeg({{0xFE, longComment}}), false));
    // Comments are cut to 2000 characters followed by "...".
    EXPECT_EQ(big.CommentText(), std::string(2000, 'c') + "...");
}

TEST(ExifReaderTest, Compute35mmAndSummary) {
    // Fixes the decimal separator so "10.00" and "14.17" below do not depend on a previous
    // setting.
    SetDecimalSeparator('.');
    const TTiffBuilder b(false);
    const std::string tiff = b.Build(
        {TDir{{TTiffBuilder::Ascii(0x010F, std::string("Cam\0", 4)),
               TTiffBuilder::Ascii(0x0110, std::string("X1\0", 3)), TTiffBuilder::Pointer(0x8769, 1)}},
         TDir{{b.Rational(0x829D, {{28, 10}}), b.Short(0x8827, {200}), b.Short(0x9209, {1}),
               b.Rational(0x920A, {{10, 1}}), b.Short(0xA002, {3000}), b.Short(0xA003, {2000}),
               b.Rational(0xA20E, {{3000, 1}}), b.Rational(0xA20F, {{3000, 1}}), b.Short(0xA210, {2})}}});
    TimgData image;
    ASSERT_TRUE(image.ReadImageBytes(Jpeg({{0xE1, exiftest::ExifPayload(tiff)}}), false));
    const TTagEntry record = image.Exif->TagRecord("FocalLengthin35mmFilm");
    // 14.17 agrees with 10 mm × 36 / 25.4 mm: 3000 pixels at 3000 pixels per inch (unit 2) make a
    // plane one inch wide.
    EXPECT_EQ(std::string(record.Caption) + " = " + record.Display, "Focal Length in 35mm Film = 14.17");
    EXPECT_EQ(record.Pattern, "%s mm");
    EXPECT_EQ(record.DataFormat, 10);
    const std::string summary = SummaryText(image);
    // No file was read, so the name is empty and the size is 0k.
    EXPECT_EQ(summary.substr(0, summary.find("\r\nFile Date: ")), "File Name: \r\nFile Size: 0k");
    EXPECT_EQ(
        summary.substr(summary.find("\r\nPhoto Date: ")),
        "\r\nPhoto Date: \r\nMake (Model): Cam (X1)\r\nDimensions: 3000 x 2000\r\nFocal Length: 10.00 mm"
        "\r\nFocal Length (35mm): 14.17\r\nFNumber: F2.8\r\nISO: 200\r\nFlash: Yes");
    // A missing tag gives a record with TagNo 0 and a float of 0.0.
    EXPECT_EQ(image.Exif->TagRecord("NoSuchTag").TagNo, 0);
    EXPECT_DOUBLE_EQ(image.Exif->TagFloat("NoSuchTag"), 0.0);
}

TEST(ImageFileKind, ExtensionsCountInAnyCaseAndOnlyWhole) {
    const struct {
        const char* name;
        TImageFileKind kind;
    } cases[] = {
        {"IMG_0815.jpg", TImageFileKind::Jpeg},
        {"IMG_0815.JPG", TImageFileKind::Jpeg},
        {"Urlaub.jpeg", TImageFileKind::Jpeg},
        {"Urlaub.JPEG", TImageFileKind::Jpeg},
        {"Urlaub.Jpg", TImageFileKind::Jpeg},
        {"scan.jpe", TImageFileKind::Jpeg},
        {"scan.JpE", TImageFileKind::Jpeg},
        {"/home/anna/Bilder.alt/IMG 1.JPeG", TImageFileKind::Jpeg},
        {"a.b.jpg", TImageFileKind::Jpeg},
        {"b.TIF", TImageFileKind::Tiff},
        {"c.tiff", TImageFileKind::Tiff},
        {"d.NEF", TImageFileKind::Tiff},
        // Look-alikes.
        {"bild.jpgx", TImageFileKind::None},
        {"bild.jp", TImageFileKind::None},
        {"bild.jpg.bak", TImageFileKind::None},
        {"bild.xjpg", TImageFileKind::None},
        {"jpg", TImageFileKind::None},  // no extension at all
        {".jpg", TImageFileKind::None}, // a hidden file without extension
        {"bild.", TImageFileKind::None},
        {"Fotos.jpg/liesmich", TImageFileKind::None}, // only the name counts, not its folder
        {"", TImageFileKind::None},
    };
    // IsJpegFileName must agree with ImageFileKind on every name.
    for (const auto& c : cases) {
        EXPECT_EQ(ImageFileKind(c.name), c.kind) << c.name;
        EXPECT_EQ(IsJpegFileName(c.name), c.kind == TImageFileKind::Jpeg) << c.name;
    }
}

TEST(ImageFileKind, JpegFilesBelowAFolderAreFoundByTheSameRuleInPathOrder) {
    const fs::path dir = exiftest::FreshTempDir("lumora-metadata-jpeg-tree");
    fs::create_directories(dir / "b" / "tief");
    // A folder whose name ends in .jpg must not be listed.
    fs::create_directories(dir / "ordner.jpg");
    for (const char* name : {"z.JPG", "a.jpeg", "b/tief/c.jpe", "b/d.png", "b/.jpg", "e.jpg.bak"}) {
        std::ofstream(dir / name) << "x";
    }
    // Results come in path order; the folder, the PNG, the hidden ".jpg" and the ".jpg.bak" are
    // left out.
    const std::vector<fs::path> found = JpegFilesBelow(dir);
    EXPECT_EQ(found, (std::vector<fs::path>{dir / "a.jpeg", dir / "b" / "tief" / "c.jpe", dir / "z.JPG"}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(JpegFilesBelow(dir / "fehlt").empty());
    fs::remove_all(dir);
}

TEST(ExifReaderTest, TiffFilesAndExtensions) {
    const fs::path dir = exiftest::FreshTempDir("lumora-metadata-tiff");
    const TTiffBuilder b(false);
    const std::string tiff =
        b.Build({TDir{{TTiffBuilder::Ascii(0x010F, std::string("NIKON\0", 6)), b.Short(0x0100, {4})}}});
    // Writes the bytes in binary mode and returns the path as a string for ReadImageFile.
    const auto write = [&dir](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    for (const char* name : {"a.nef", "b.TIF", "c.tiff"}) {
        TimgData image;
        // Read straight from TIFF: FromTiff is set, FileSize is the file's byte count and no
        // thumbnail is found.
        ASSERT_TRUE(image.ReadImageFile(write(name, tiff))) << name;
        EXPECT_TRUE(image.Exif->FromTiff);
        EXPECT_EQ(image.Exif->CameraMake, "NIKON") << name;
        EXPECT_EQ(image.Exif->Width, 4);
        EXPECT_EQ(image.FileSize, static_cast<std::int64_t>(tiff.size()));
        EXPECT_FALSE(image.HasThumbnail());
    }
    // IFD0 elsewhere than offset 8: the header's offset leads to it.
    const std::string moved = b.Build({TDir{{b.Short(0x0100, {7}), b.Short(0x0101, {5})}}}, 8);
    // The header's first four bytes stay, its offset becomes 20 and 12 zero bytes follow, so IFD0,
    // built at 8, now starts at 20; its entries hold inline SHORTs, so no offset inside it needs
    // moving.
    std::string shifted =
        moved.substr(0, 4) + exiftest::Bytes(20, 4, false) + std::string(12, '\0') + moved.substr(8);
    TimgData image;
    ASSERT_TRUE(image.ReadImageFile(write("d.tif", shifted)));
    EXPECT_EQ(image.Exif->Width, 7);
    EXPECT_EQ(ImageListCells(image).front(), "5x7");

    // The content tells the format, whatever the extension says.
    TimgData otherName;
    // A .png name holding TIFF bytes is still read as TIFF.
    EXPECT_TRUE(otherName.ReadImageFile(write("e.png", tiff)));
    EXPECT_EQ(otherName.Container.Format, TImageFormat::Tiff);
    // A PNG signature, "MM" without the TIFF magic number, and "II+" as BigTIFF uses are all
    // rejected and left Unknown.
    for (const char* bytes : {"\x89PNG\r\n\x1A\n and more", "MMMM: a text, no TIFF", "II+\0 a BigTIFF"}) {
        TimgData wrongType;
        EXPECT_FALSE(wrongType.ReadImageFile(write("e.jpg", bytes))) << bytes;
        EXPECT_EQ(wrongType.ErrorText, "Not an EXIF file");
        EXPECT_EQ(wrongType.Container.Format, TImageFormat::Unknown);
    }
    TimgData notTiff;
    // An unknown byte-order mark fails the read.
    EXPECT_FALSE(notTiff.ReadImageFile(write("f.tif", "XX*\0")));
    TimgData missing;
    EXPECT_FALSE(missing.ReadImageFile((dir / "missing.jpg").string()));
    // A missing file fails with an empty ErrorText, unlike the "Not an EXIF file" of unreadable
    // content.
    EXPECT_EQ(missing.ErrorText, "");
    fs::remove_all(dir);
}

} // namespace
