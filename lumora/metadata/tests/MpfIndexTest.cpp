// SPDX-License-Identifier: MIT
#include "lumora/metadata/MpfIndex.h"

#include "lumora/metadata/tests/MpfBuilder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

const std::string kPhotos = std::string(LUMORA_TESTDATA_DIR) + "/photos/";

// An unopened or missing file yields an empty string, which the callers' emptiness asserts turn
// into a failure instead of parsing nothing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture end is the offset just past the end-of-image marker that closes the scan data, so
// bytes behind it do not count. If that marker is missing, or the data has no scan, the result is
// npos.
TEST(MpfIndex, FindsTheEndOfThePictureBehindItsScans) {
    for (const char* name : {"gps/DSCN0010.jpg", "tests/32-lens_data.jpeg", "exif-org/fujifilm-mx1700.jpg"}) {
        // Baseline, progressive (tables and scan headers between scans), restart markers.
        const std::string photo = readFile(kPhotos + name);
        ASSERT_FALSE(photo.empty()) << name;
        EXPECT_EQ(JpegPictureEnd(photo), photo.size()) << name;
        // The 12 appended bytes begin like a whole second picture, and the first picture's end
        // must still be reported.
        EXPECT_EQ(JpegPictureEnd(photo + std::string("\xFF\xD8\xFF\xD9 trailer", 12)), photo.size()) << name;
        // Dropping the final two bytes removes the end-of-image marker.
        EXPECT_EQ(JpegPictureEnd(photo.substr(0, photo.size() - 2)), std::string_view::npos) << name;
    }
    EXPECT_EQ(JpegPictureEnd(""), std::string_view::npos);
    EXPECT_EQ(JpegPictureEnd(std::string("\xFF\xD8\xFF\xD9", 4)), std::string_view::npos); // no scan
}

TEST(MpfIndex, ReadsTheImagesAndWritesThemAnewWhereTheyMoved) {
    const std::string photo = readFile(kPhotos + "gps/DSCN0010.jpg");
    const std::string first = readFile(kPhotos + "exif-org/nikon-e950.jpg");
    const std::string second = readFile(kPhotos + "Canon_40D.jpg");
    std::string file = exiftest::WithMpfIndex(photo, {first, second}, "TRAILER");
    const std::size_t photoEnd = JpegPictureEnd(file);
    // Three images make the payload 4+8+2+36+4+48 = 102 bytes. With its 4-byte marker and length,
    // the picture therefore grows by 106 bytes.
    ASSERT_EQ(photoEnd, photo.size() + 4 + 4 + 8 + 2 + 36 + 4 + 48);
    EXPECT_TRUE(HasMpfIndex(file));
    TMpfIndex index;
    ASSERT_TRUE(index.Load(file, photoEnd));
    ASSERT_EQ(index.Images().size(), 3u);
    // The first entry covers the photo itself from offset 0, including the inserted index segment.
    EXPECT_EQ(index.Images()[0].Size, photoEnd);
    // The builder records offsets relative to the TIFF header (segment start plus 8), so Load must
    // convert them back to file positions for these slices to match.
    EXPECT_EQ(file.substr(index.Images()[1].Start, index.Images()[1].Size), first);
    EXPECT_EQ(file.substr(index.Images()[2].Start, index.Images()[2].Size), second);

    // The photo grew by 100 bytes and the two images trade places.
    std::string moved = file.substr(0, photoEnd - 2) + std::string(100, '\0') + "\xFF\xD9" + second + first;
    const std::size_t newEnd = photoEnd + 100;
    // The new spans are given in index order, so entry 1 (first) now lies behind entry 2 (second).
    // Reloading checks that Store rewrote the index in place.
    ASSERT_TRUE(
        index.Store(moved, {{0, newEnd}, {newEnd + second.size(), first.size()}, {newEnd, second.size()}}));
    TMpfIndex again;
    ASSERT_TRUE(again.Load(moved, newEnd));
    EXPECT_EQ(again.Images()[0].Size, newEnd);
    EXPECT_EQ(moved.substr(again.Images()[1].Start, again.Images()[1].Size), first);
    EXPECT_EQ(moved.substr(again.Images()[2].Start, again.Images()[2].Size), second);
}

TEST(MpfIndex, RefusesAnIndexThatDoesNotHoldTogether) {
    const std::string photo = readFile(kPhotos + "gps/DSCN0010.jpg");
    const std::string preview = readFile(kPhotos + "Canon_40D.jpg");
    const std::string good = exiftest::WithMpfIndex(photo, {preview});
    const std::size_t photoEnd = JpegPictureEnd(good);
    // Positions from the index's TIFF header: the image count's value at 30, the entries' length at 38 and
    // position at 42, the photo's entry at 50 (its offset at 58).
    const std::size_t indexAt = JpegSegmentsUpToScan(good)[1].Start + 8;
    // Each patch overwrites the same number of bytes, so every other position stays valid.
    const auto patched = [&](std::size_t at, const std::string& bytes) {
        std::string file = good;
        file.replace(indexAt + at, bytes.size(), bytes);
        return file;
    };
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"CutBeforeTheImageEnds", good.substr(0, good.size() - 10)},
        {"ImageInsideThePhoto", exiftest::WithMpfIndex(photo, {preview}, "", -1000)},
        {"ImageNotStartingAnImage", exiftest::WithMpfIndex(photo, {preview}, "", 2)},
        {"NoByteOrder", patched(0, "XX")},
        {"NoImages", patched(30, exiftest::Bytes(0, 4, false))},
        {"CountCrafted", patched(30, exiftest::Bytes(0x10000000, 4, false))},
        {"EntriesOfAnotherLength", patched(38, exiftest::Bytes(16, 4, false))},
        {"EntriesOutside", patched(42, exiftest::Bytes(0xFFFFFF00u, 4, false))},
        {"PhotoOffsetNotZero", patched(58, exiftest::Bytes(4, 4, false))},
    };
    for (const auto& c : cases) {
        TMpfIndex index;
        EXPECT_FALSE(index.Load(c.file, photoEnd)) << c.name;
        EXPECT_TRUE(index.Images().empty()) << c.name;
        // Finding the index segment does not depend on its contents being valid, and a failed Load
        // leaves no images behind.
        EXPECT_TRUE(HasMpfIndex(c.file)) << c.name;
    }
    TMpfIndex index;
    EXPECT_TRUE(index.Load(good, photoEnd));
    EXPECT_FALSE(HasMpfIndex(photo));
    EXPECT_FALSE(index.Load(photo, JpegPictureEnd(photo)));
}

} // namespace
