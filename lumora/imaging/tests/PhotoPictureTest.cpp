// SPDX-License-Identifier: MIT
#include "lumora/imaging/PhotoPicture.h"

#include "lumora/imaging/ThumbnailProvider.h"
#include "lumora/imaging/tests/ImagingTestFiles.h"
#include "lumora/imaging/tests/PhotoFixtures.h"
#include "support/NativePath.h"

#include <QColor>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace imagingtest;
using namespace photofixture;

// The thresholds leave room for JPEG compression, which moves colours off pure red and blue;
// together with bluish, each sampled pixel must be clearly one colour and not the other.
bool reddish(QRgb pixel) {
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}

bool bluish(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

/// Where the red half of an upright picture lies.
enum class TRedHalf { Left, Top };

// Samples at the quarter and three-quarter points across the axis where the halves meet, well away
// from the red and blue edge that JPEG blurs. For Left on 64 x 32 these are (16, 16) red and (48,
// 16) blue; for Top on 32 x 64 they are (16, 16) red and (16, 48) blue.
void expectRedHalf(const QImage& picture, TRedHalf red) {
    const int w = picture.width();
    const int h = picture.height();
    if (red == TRedHalf::Left) {
        EXPECT_TRUE(reddish(picture.pixel(w / 4, h / 2)));
        EXPECT_TRUE(bluish(picture.pixel(3 * w / 4, h / 2)));
    } else {
        EXPECT_TRUE(reddish(picture.pixel(w / 2, h / 4)));
        EXPECT_TRUE(bluish(picture.pixel(w / 2, 3 * h / 4)));
    }
}

/// Bytes this process has read from files so far (the kernel's count of read calls).
long long bytesReadSoFar() {
    // Reads the Linux per-process I/O counters; rchar counts every byte passed through read calls,
    // including those served from the page cache. The function returns -1 when the file or the key
    // is absent.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// The raw files hold a 320 x 160 preview stored as the sensor saw it. Orientation 6 swaps the
// sides to 160 x 320 with red on top, while 1 and an absent tag (0) leave it as stored.
TEST(PhotoPicture, EveryFamilyComesUprightFromItsOwnSource) {
    const TTestFolder folder;
    WriteBytes(folder / "plain.jpg", RedBlueJpeg(64, 32));
    WriteBytes(folder / "lying.nef", RawFile(6));
    WriteBytes(folder / "level.nef", RawFile(1));
    WriteBytes(folder / "untagged.nef", RawFile(0));
    const struct {
        const char* name;
        fs::path file;
        TPictureKind kind;
        QSize upright;
        TRedHalf red;
    } cases[] = {
        {"JPEG", folder / "plain.jpg", TPictureKind::Jpeg, {64, 32}, TRedHalf::Left},
        // The preview is stored as the sensor saw it; the raw file's orientation stands it up.
        {"raw turned", folder / "lying.nef", TPictureKind::RawPreview, {160, 320}, TRedHalf::Top},
        {"raw level", folder / "level.nef", TPictureKind::RawPreview, {320, 160}, TRedHalf::Left},
        {"raw without orientation",
         folder / "untagged.nef",
         TPictureKind::RawPreview,
         {320, 160},
         TRedHalf::Left},
        // libheif applies irot itself; the Exif orientation beside it does not turn it a second time.
        {"AVIF with irot", kAvifTurned, TPictureKind::Heif, {32, 64}, TRedHalf::Top},
        {"HEIC with an Exif orientation only", kHeicExifOnly, TPictureKind::Heif, {64, 32}, TRedHalf::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPhotoPicture photo;
        QString error;
        // Facts().Upright() is already known after Read, before any decoding, and must match the
        // size DecodeUpright later returns.
        ASSERT_TRUE(photo.Read(c.file, &error)) << error.toStdString();
        EXPECT_EQ(photo.Kind(), c.kind);
        EXPECT_EQ(photo.Facts().Upright(), c.upright);
        QImage picture;
        // An empty size asks for the full picture, so the decoded size must equal the upright size
        // from the facts.
        ASSERT_TRUE(photo.DecodeUpright({}, &picture, &error)) << error.toStdString();
        EXPECT_EQ(picture.size(), c.upright);
        expectRedHalf(picture, c.red);
    }
}

// The fixture carries 24 MiB of sensor data behind its directories and preview. Reading only what
// is needed has to stay under 256 KiB.
TEST(PhotoPicture, ARawFileGivesOnlyItsPreviewAndIsNeverReadWhole) {
    const TTestFolder folder;
    exiftest::TTiffBuilder b(false);
    containertest::TRawLayout layout;
    layout.Preview = RedBlueJpeg(320, 160);
    layout.SensorBytes = 24 * 1024 * 1024;
    const containertest::TRawFile raw = containertest::TiffRaw(layout);
    WriteBytes(folder / "large.nef", raw.Bytes);

    // Only Read is measured, so the decode further down does not count toward the budget.
    const long long before = bytesReadSoFar();
    TPhotoPicture photo;
    QString error;
    ASSERT_TRUE(photo.Read(folder / "large.nef", &error)) << error.toStdString();
    const long long read = bytesReadSoFar() - before;
    // Jpeg() must be exactly the preview's bytes at the offset and length the builder recorded,
    // not a re-encoded copy.
    EXPECT_EQ(photo.Jpeg(), std::string_view(raw.Bytes).substr(static_cast<std::size_t>(raw.PreviewOffset),
                                                               static_cast<std::size_t>(raw.PreviewLength)));
    // The directories and the preview: a few dozen KiB of a 24 MB file.
    EXPECT_LT(read, 256 * 1024) << read;

    // Decoded by DCT scaling as a JPEG file is: the eighth that still covers what is asked for.
    QImage picture;
    // 40 x 20 is an eighth of 320 x 160 (320 / 8 = 40, 160 / 8 = 20), so the smallest DCT scale
    // already gives exactly the size asked for.
    ASSERT_TRUE(photo.DecodeUpright({40, 20}, &picture, &error)) << error.toStdString();
    EXPECT_EQ(picture.size(), QSize(40, 20));
}

// The photo is 50 x 38 with a 16 x 12 thumbnail. An empty request or 17 x 12, which is one pixel
// wider than the thumbnail, needs the full picture. 16 x 12 and the smaller 10 x 5 are covered by
// the thumbnail, which comes back at its own size.
TEST(PhotoPicture, AHeifFileGivesItsSmallestThumbnailThatCoversTheSizeAskedFor) {
    TPhotoPicture photo;
    QString error;
    ASSERT_TRUE(photo.Read(kHeicPhoto, &error)) << error.toStdString();
    EXPECT_EQ(photo.Facts().Upright(), QSize(50, 38));
    const struct {
        QSize asked;
        QSize decoded;
    } cases[] = {{{}, {50, 38}}, {{16, 12}, {16, 12}}, {{10, 5}, {16, 12}}, {{17, 12}, {50, 38}}};
    for (const auto& c : cases) {
        QImage picture;
        ASSERT_TRUE(photo.DecodeUpright(c.asked, &picture, &error)) << error.toStdString();
        EXPECT_EQ(picture.size(), c.decoded) << c.asked.width();
    }
    QImage fitted;
    // Fitted into 100 x 8, the 50:38 shape gives about 11 x 8. The 16 x 12 thumbnail covers that,
    // so it is returned unscaled.
    ASSERT_TRUE(photo.DecodeUprightToFit({100, 8}, &fitted, &error));
    EXPECT_EQ(fitted.size(), QSize(16, 12));
}

TEST(PhotoPicture, ADamagedFileOfEveryFamilyGetsTheClearErrorOfADamagedJpeg) {
    const TTestFolder folder;
    const std::string heic = ReadBytes(kHeicPhoto);
    // Only the first 400 bytes are kept, so the file's structure can't be read at all.
    WriteBytes(folder / "cut.heic", heic.substr(0, 400));
    // Its structure reads, its picture data ends early.
    WriteBytes(folder / "data-cut.heic", heic.substr(0, heic.size() - 100));
    containertest::TRawLayout fakePreview; // a preview that starts like a JPEG and is none
    WriteBytes(folder / "fake-preview.nef", containertest::TiffRaw(fakePreview).Bytes);
    containertest::TRawLayout realPreview;
    realPreview.Preview = RedBlueJpeg(320, 160);
    const containertest::TRawFile raw = containertest::TiffRaw(realPreview);
    // The cut falls 100 bytes into the preview, so its JPEG ends early.
    WriteBytes(folder / "cut.nef", raw.Bytes.substr(0, static_cast<std::size_t>(raw.PreviewOffset + 100)));
    // The cut ends ThumbBytes ahead of the preview's offset, which drops the thumbnail the builder
    // places there together with the preview; only the directories remain.
    const auto beforeThumbnail = raw.PreviewOffset - static_cast<std::int64_t>(realPreview.ThumbBytes);
    WriteBytes(folder / "directories-only.nef",
               raw.Bytes.substr(0, static_cast<std::size_t>(beforeThumbnail)));
    WriteBytes(folder / "cut.jpg", RedBlueJpeg(64, 32).substr(0, 100));
    // Text under a .heic name gets the JPEG error, so the reason follows the bytes and not the
    // file name.
    WriteBytes(folder / "text.heic", "Dies ist kein Bild.\r\n");
    const struct {
        const char* name;
        fs::path file;
        const char* reason;
    } cases[] = {
        {"HEIC cut short", folder / "cut.heic", "Die Bilddaten sind beschädigt oder kein HEIF-Bild"},
        {"HEIC with its data cut", folder / "data-cut.heic",
         "Die Bilddaten sind beschädigt oder kein HEIF-Bild"},
        {"raw with a damaged preview", folder / "fake-preview.nef",
         "Das JPEG-Vorschaubild der RAW-Datei ist beschädigt"},
        // What is left is the small thumbnail, which is no JPEG in these files.
        {"raw cut in its preview", folder / "cut.nef", "Das JPEG-Vorschaubild der RAW-Datei ist beschädigt"},
        {"raw without its pictures", folder / "directories-only.nef",
         "Die RAW-Datei enthält kein JPEG-Vorschaubild"},
        {"JPEG cut in its headers", folder / "cut.jpg", "Die Bilddaten sind beschädigt oder kein JPEG-Bild"},
        {"text", folder / "text.heic", "Die Bilddaten sind beschädigt oder kein JPEG-Bild"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPhotoPicture photo;
        // The picture is preset to 1 x 1 so the last check can tell it was left untouched on
        // failure.
        QImage picture(1, 1, QImage::Format_RGB32);
        QString error;
        // Because of the short circuit, DecodeUpright runs only when Read succeeded; whichever
        // step fails sets the error.
        EXPECT_FALSE(photo.Read(c.file, &error) && photo.DecodeUpright({}, &picture, &error));
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden: %2.")
                      .arg(PathDisplayText(c.file), QString::fromUtf8(c.reason))
                      .toStdString());
        EXPECT_EQ(picture.size(), QSize(1, 1)) << "no picture";
    }
}

TEST(PhotoPicture, ThumbnailsOfRawAndHeifFilesAreUprightAndGoIntoTheSharedCache) {
    const TTestFolder folder;
    WriteBytes(folder / "lying.nef", RawFile(6));
    fs::copy_file(kAvifTurned, folder / "turned.avif");
    TThumbnailSettings settings;
    settings.CacheRoot = folder / "cache";
    for (const char* name : {"lying.nef", "turned.avif"}) {
        SCOPED_TRACE(name);
        QImage thumbnail;
        // The origin is preset to Memory, so a call that leaves it unchanged fails the Decoded
        // check.
        TThumbnailOrigin origin = TThumbnailOrigin::Memory;
        QString error;
        TThumbnailProvider provider(settings);
        ASSERT_TRUE(provider.Thumbnail(folder / name, 32, &thumbnail, &error, &origin))
            << error.toStdString();
        EXPECT_EQ(origin, TThumbnailOrigin::Decoded);
        // A limit of 32 on the long side turns the upright 160 x 320 preview and the 32 x 64 AVIF
        // into 16 x 32.
        EXPECT_EQ(thumbnail.size(), QSize(16, 32));
        expectRedHalf(thumbnail, TRedHalf::Top);

        // A second provider restricted to the cache must find what the first one stored under the
        // same CacheRoot.
        settings.Sources = thumbFromCache;
        TThumbnailProvider cacheOnly(settings);
        ASSERT_TRUE(cacheOnly.Thumbnail(folder / name, 32, &thumbnail, &error, &origin))
            << error.toStdString();
        EXPECT_EQ(origin, TThumbnailOrigin::Cache);
        expectRedHalf(thumbnail, TRedHalf::Top);
        // Sources is reset so that the next file's first provider decodes again instead of only
        // looking in the cache.
        settings.Sources = thumbFromAll;
    }
}

} // namespace
