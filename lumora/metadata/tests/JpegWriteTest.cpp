// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using exiftest::TDir;
using exiftest::TTiffBuilder;

// Photo names are appended after the trailing slash.
const std::string kPhotos = std::string(LUMORA_TESTDATA_DIR) + "/photos/";

// Reads the whole file as bytes. A file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream truncates any existing file and closes at the end of the statement.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Markers of the segments before the start of scan.
std::vector<int> markersUpToScan(const std::string& jpeg) {
    std::vector<int> markers;
    // Starts after the two SOI bytes. Each segment is FF, a marker and a big-endian length that
    // counts itself, so the next one begins at pos + 2 + length; APP1 at 2 with length 0x0010
    // leads to 20. The walk stops on a non-FF byte, when fewer than four bytes remain, or after
    // SOS (0xDA), which is still recorded.
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        const int marker = static_cast<unsigned char>(jpeg[pos + 1]);
        markers.push_back(marker);
        if (marker == 0xDA) {
            break;
        }
        pos += 2 +
               ((static_cast<unsigned char>(jpeg[pos + 2]) << 8) | static_cast<unsigned char>(jpeg[pos + 3]));
    }
    return markers;
}

class JpegWriteTest : public ::testing::Test {
protected:
    // Each test gets its own directory named after it. Several tests count the entries there to
    // prove that no temporary file was left behind.
    void SetUp() override {
        mDir = exiftest::FreshTempDir(std::string("lumora-jpegwrite-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove_all(mDir); }
    fs::path mDir;
};

TEST_F(JpegWriteTest, ResizedWriteKeepsSourceSegmentsAndPatchesSizes) {
    // Source: Exif (SHORT width, LONG height in the Exif directory), IPTC, comment, then the scan.
    const TTiffBuilder b(true);
    // Big-endian Exif data with SHORT width and height in IFD0 and a SHORT width plus LONG height
    // in the Exif directory. This lets the test check which size entries the writer changes.
    const std::string tiff =
        b.Build({TDir{{TTiffBuilder::Ascii(0x010F, std::string("Cam\0", 4)), b.Short(0x0100, {640}),
                       b.Short(0x0101, {480}), TTiffBuilder::Pointer(0x8769, 1)}},
                 TDir{{b.Short(0xA002, {640}), b.Long(0xA003, {480})}}});
    // An APP13 payload holding one 0x0404 resource with a single City dataset.
    const std::string iptc = std::string("Photoshop 3.0\0", 14) + "8BIM" +
                             std::string("\x04\x04\0\0\0\0\0\x0B", 8) +
                             std::string("\x1C\x02\x5A\x00\x07Hamburg", 12);
    const fs::path source = mDir / "source.jpg";
    // Besides Exif, IPTC and the comment, the source has a JFIF APP0 segment, which the target is
    // expected not to get.
    writeFile(source, exiftest::Jpeg({{0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14)},
                                      {0xE1, exiftest::ExifPayload(tiff)},
                                      {0xED, iptc},
                                      {0xFE, "a comment"}}));

    TJpegImage photo;
    // The decode is asked for 200 x 150, and the expectations check that this is what comes out.
    ASSERT_TRUE(photo.LoadFromFile(kPhotos + "exif-org/nikon-e950.jpg", 200, 150));
    EXPECT_EQ(photo.Width(), 200) << "DCT scaling to 1/8 of 1600 x 1200";
    EXPECT_EQ(photo.Height(), 150);
    TJpegImage small = photo.Stretched(64, 48);
    small.SetQuality(75);

    const fs::path target = mDir / "target.jpg";
    // The target already exists, so the write has to replace its contents.
    writeFile(target, "old contents");
    TimgData writer;
    ASSERT_TRUE(writer.WriteJpegWithMetadata(small, target.string(), true, source.string()));

    const std::string written = readFile(target);
    const std::vector<int> markers = markersUpToScan(written);
    // The source's APP1, APP13 and COM come first in their source order, followed directly by the
    // encoder's quantisation tables (0xDB). No APP0 appears from either the source or the encoder.
    ASSERT_GE(markers.size(), 4u);
    EXPECT_EQ(std::vector<int>(markers.begin(), markers.begin() + 4),
              (std::vector<int>{0xE1, 0xED, 0xFE, 0xDB}))
        << "Exif, IPTC, comment, then the encoder's tables; no APP0 of its own";
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE0), 0);

    TimgData reread;
    ASSERT_TRUE(reread.ReadImageFile(target.string()));
    EXPECT_EQ(reread.Exif->Width, 64);
    EXPECT_EQ(reread.Exif->Height, 48);
    EXPECT_EQ(reread.Exif->TagValue("ImageWidth"), "640") << "only the last width entry is patched";
    EXPECT_EQ(reread.Exif->TagValue("ExifImageLength"), "48");
    EXPECT_EQ(reread.CommentText(), "a comment");
    TJpegImage decoded;
    ASSERT_TRUE(decoded.LoadFromFile(target.string()));
    EXPECT_EQ(decoded.Width(), 64);
    EXPECT_EQ(decoded.Height(), 48);
    // Only source.jpg and target.jpg may remain after the write.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 2)
        << "source and target, no temporary file left";
}

TEST_F(JpegWriteTest, SourceWithoutMetadataAndRealPhotoInPlace) {
    TJpegImage photo;
    ASSERT_TRUE(photo.LoadFromFile(kPhotos + "Nikon_D70.jpg"));
    const TJpegImage small = photo.Stretched(20, 13);

    // Without metadata the image is saved as it encodes itself.
    const fs::path plain = mDir / "plain.jpg";
    // This source holds only a DQT segment and no metadata, so the file written is exactly the
    // encoder's output.
    writeFile(plain, exiftest::Jpeg({{0xDB, "tables"}}));
    TimgData writer;
    ASSERT_TRUE(writer.WriteJpegWithMetadata(small, plain.string(), true, ""));
    EXPECT_EQ(readFile(plain), small.EncodedBytes());

    // In place (empty source name): the photo keeps its Exif and comment, sizes follow the new image.
    const fs::path copy = mDir / "copy.jpg";
    // With an empty source name, the metadata is taken from the file being overwritten.
    fs::copy_file(kPhotos + "Nikon_D70.jpg", copy);
    TimgData before;
    ASSERT_TRUE(before.ReadImageFile(copy.string()));
    ASSERT_TRUE(writer.WriteJpegWithMetadata(small, copy.string(), true, ""));
    TimgData after;
    ASSERT_TRUE(after.ReadImageFile(copy.string()));
    EXPECT_EQ(after.Exif->CameraModel, before.Exif->CameraModel);
    EXPECT_EQ(after.Exif->TagValue("ExifImageWidth"), "20");
    EXPECT_EQ(after.Exif->TagValue("ExifImageLength"), "13");
    EXPECT_EQ(after.CommentText(), before.CommentText());
}

TEST_F(JpegWriteTest, FailedWriteLeavesTargetUntouched) {
    // "file" is a regular file, so the path file/target.jpg cannot be created and the write must
    // fail.
    TJpegImage small(8, 8);
    const fs::path blocker = mDir / "file";
    writeFile(blocker, "x");
    TimgData writer;
    EXPECT_FALSE(writer.WriteJpegWithMetadata(small, (blocker / "target.jpg").string(), false,
                                              kPhotos + "Nikon_D70.jpg"));

    const fs::path target = mDir / "keep.jpg";
    writeFile(target, "precious");
    // A default-constructed image cannot encode itself. The write fails before keep.jpg is
    // touched, and only the two files made here remain.
    const TJpegImage empty;
    EXPECT_FALSE(writer.WriteJpegWithMetadata(empty, target.string(), false, kPhotos + "Nikon_D70.jpg"))
        << "an image that cannot encode itself";
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 2);
}

TEST_F(JpegWriteTest, ReplacedPhotoKeepsItsModeAndALinkKeepsPointingAtIt) {
    // A 0600 photo once became 0644 (readable by everyone), and a link was replaced by a plain file
    // while the linked photo stayed old.
    const TJpegImage small(16, 12);
    const fs::path photo = mDir / "privat.jpg";
    fs::copy_file(kPhotos + "Canon_40D.jpg", photo);
    // Mode 0600 must survive the replacement, and the symbolic link must still point at the photo
    // afterwards.
    fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = mDir / "link.jpg";
    fs::create_symlink("privat.jpg", link);

    TimgData viaLink;
    ASSERT_TRUE(viaLink.WriteJpegWithMetadata(small, link.string(), true, ""));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(link), fs::path("privat.jpg"));
    EXPECT_EQ(fs::status(photo).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    TimgData reread;
    ASSERT_TRUE(reread.ReadImageFile(photo.string())) << "the linked photo holds the new image";
    EXPECT_EQ(reread.Exif->CameraModel, "Canon EOS 40D");
    EXPECT_EQ(reread.Exif->TagValue("ExifImageWidth"), "16");
    // The photo and the link are the only entries, so no file was left next to them.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 2);
}

TEST_F(JpegWriteTest, FullDiskLeavesThePhotoByteForByte) {
    // A file-size limit stands in for a full disk (tests run as root, so permissions would not bite).
    const fs::path photo = mDir / "photo.jpg";
    fs::copy_file(kPhotos + "Nikon_D70.jpg", photo);
    const std::string before = readFile(photo);
    TJpegImage big(640, 480);
    struct rlimit saved {};
    // The current limit is saved so it can be restored right after the write.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the limit makes the write call fail with EFBIG instead of
    // ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TimgData writer;
    int error = 0;
    const bool written = writer.WriteJpegWithMetadata(big, photo.string(), true, "", &error);
    // The limit and the handler are restored before any expectation runs, so the checks and the
    // later tests are unaffected.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFile(photo), before);
    // The photo must be byte for byte unchanged, and it must be the only entry in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 1)
        << "no temporary file";
}

TEST(JpegImageTest, DecodeFailuresAndQuality) {
    TJpegImage image;
    // Bytes that are not a JPEG and a path that does not exist both make loading fail.
    EXPECT_FALSE(image.LoadFromMemory("not a jpeg"));
    EXPECT_FALSE(image.LoadFromFile("/nonexistent/x.jpg"));
    TJpegImage gray(16, 16);
    gray.SetQuality(0);
    const std::string low = gray.EncodedBytes();
    gray.SetQuality(100);
    const std::string high = gray.EncodedBytes();
    ASSERT_FALSE(low.empty());
    EXPECT_LT(low.size(), high.size());
    // A quality above 100 is clamped to 100.
    gray.SetQuality(250);
    EXPECT_EQ(gray.Quality(), 100);
}

} // namespace
