// SPDX-License-Identifier: MIT
// The Exif data of a photo carried over into a JPEG made of its picture (the resize of raw and HEIF
// photos), read back by the reader; exiftool reads such files in the resize tests of the jobs.
#include "lumora/metadata/ExifTransfer.h"

#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <gtest/gtest.h>

namespace {

using exiftest::TDir;
using exiftest::TTiffBuilder;

/// A camera's Exif data lying on its side: IFD0 with the camera texts and orientation 6, the Exif
/// directory with times, exposure and a maker note, the GPS directory, IFD1 with a thumbnail.
std::string cameraExif(bool big) {
    const TTiffBuilder b(big);
    const TDir ifd0{{TTiffBuilder::Ascii(0x010F, std::string("Canon\0", 6)),
                     TTiffBuilder::Ascii(0x0110, std::string("Canon EOS R5\0", 13)), b.Short(0x0112, {6}),
                     TTiffBuilder::Ascii(0x0132, std::string("2023:07:08 09:10:11\0", 20)),
                     TTiffBuilder::Pointer(0x8769, 1), TTiffBuilder::Pointer(0x8825, 2)},
                    3};
    const TDir exif{{b.Rational(0x829A, {{1, 500}}), b.Short(0x8827, {800}),
                     TTiffBuilder::Ascii(0x9003, std::string("2023:07:08 09:10:11\0", 20)),
                     TTiffBuilder::Ascii(0x9291, std::string("25\0", 3)),
                     TTiffBuilder::Raw(0x927C, 7, 12, std::string("maker note!!", 12)),
                     b.Long(0xA002, {8192}), b.Long(0xA003, {5464})}};
    const TDir gps{
        {TTiffBuilder::Ascii(0x0001, std::string("S\0", 2)), b.Rational(0x0002, {{33, 1}, {52, 1}, {3, 1}})}};
    const std::string thumbnail = exiftest::Jpeg({});
    const TDir ifd1{{b.Short(0x0103, {6}), b.Long(0x0201, {0}),
                     b.Long(0x0202, {static_cast<std::uint32_t>(thumbnail.size())})}};
    return b.Build({ifd0, exif, gps, ifd1});
}

TEST(ExifTransfer, TheNewJpegCarriesThePhotosValuesInTheirByteOrderStandingUpright) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        TimgData source;
        ASSERT_TRUE(
            source.ReadImageBytes(exiftest::Jpeg({{0xE1, exiftest::ExifPayload(cameraExif(big))}}), false));
        ASSERT_NE(source.Exif, nullptr);

        const std::string segment = ExifSegmentForJpeg(*source.Exif, 640, 427);
        ASSERT_GT(segment.size(), 10u);
        TimgData made;
        ASSERT_TRUE(made.ReadImageBytes("\xFF\xD8" + segment + "\xFF\xDA\x00\x02scan\xFF\xD9", false));
        ASSERT_NE(made.Exif, nullptr);
        const TImageInfo& exif = *made.Exif;
        EXPECT_EQ(made.BigEndian, big);
        EXPECT_EQ(exif.CameraMake, "Canon");
        EXPECT_EQ(exif.CameraModel, "Canon EOS R5");
        EXPECT_EQ(exif.DateTime, "2023:07:08 09:10:11");
        EXPECT_EQ(exif.TagInt("Orientation"), 1) << "the picture is upright";
        EXPECT_EQ(exif.Width, 640);
        EXPECT_EQ(exif.Height, 427);
        for (const char* tag : {"ExposureTime", "ISOSpeedRatings", "SubSecTimeOriginal", "GPSLatitudeRef",
                                "GPSLatitude", "DateTime"}) {
            EXPECT_EQ(exif.TagValue(tag), source.Exif->TagValue(tag)) << tag;
        }
        // The maker note's offsets and the thumbnail belong to the file they came from.
        EXPECT_LT(exif.FindTagIndex("MakerNote"), 0);
        EXPECT_FALSE(made.HasThumbnail());
    }
}

TEST(ExifTransfer, APhotoWithoutValuesToCarryGetsNoSegment) {
    TimgData source;
    const TTiffBuilder b(false);
    ASSERT_TRUE(source.ReadImageBytes(
        exiftest::Jpeg({{0xE1, exiftest::ExifPayload(b.Build({TDir{{b.Short(0x0112, {3})}}}))}}), false));
    ASSERT_NE(source.Exif, nullptr);
    EXPECT_EQ(ExifSegmentForJpeg(*source.Exif, 10, 10), "");
}

} // namespace
