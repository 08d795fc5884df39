// SPDX-License-Identifier: MIT
#include "lumora/imaging/UprightDecoder.h"

#include "lumora/imaging/tests/ImagingTestFiles.h"
#include "support/NativePath.h"

#include <gtest/gtest.h>

namespace {

using namespace imagingtest;

// Real photos of several chroma layouts (4:4:4, 4:2:2, 4:2:2 standing, 4:2:0) and sizes that are no
// multiples of their blocks.
const char* const kLayoutPhotos[] = {
    "exif-org/nikon-e950.jpg",          "gps/DSCN0010.jpg",          "tests/28-hex_value.jpg",
    "exif-org/fujifilm-finepix40i.jpg", "Fujifilm_FinePix_E500.jpg",
};

// Each photo is copied eight times and copy N is tagged with orientation N. Every copy is then
// decoded at full size and at a reduced scale, and each result is compared pixel for pixel with
// the original turned by the orientation's definition.
TEST(UprightDecoder, PhotosTaggedWithEachOrientationComeUprightPixelForPixel) {
    const TTestFolder folder;
    for (const char* photo : kLayoutPhotos) {
        const std::string original = ReadBytes(kPhotos / photo);
        int width = 0;
        int height = 0;
        // StreamSize gives the stored size, before any orientation is applied; the upright size is
        // built from it below.
        ASSERT_TRUE(TJpegImage::StreamSize(original, &width, &height));
        std::vector<std::pair<fs::path, int>> copies;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            copies.emplace_back(CopyPhoto(photo, folder.Path(), std::to_string(orientation) + ".jpg"),
                                orientation);
        }
        // All copies are tagged before any is read; the check that follows confirms that each copy
        // now reads back the orientation it is paired with.
        SetOrientations(copies);
        for (const auto& [copy, orientation] : copies) {
            SCOPED_TRACE(std::string(photo) + " orientation " + std::to_string(orientation));
            const std::string tagged = ReadBytes(copy);
            EXPECT_EQ(JpegOrientation(tagged), orientation);
            // EXIF orientations 5 to 8 are the ones that swap width and height; 1 to 4 keep the
            // stored shape.
            const bool turned = orientation >= 5;
            const QSize fullSize = turned ? QSize(height, width) : QSize(width, height);

            // Full size and an eighth (or the scale that still covers 100 x 60 upright).
            for (const QSize minSize : {QSize(), QSize(100, 60)}) {
                QImage upright;
                QString error;
                ASSERT_TRUE(DecodeUprightJpeg(tagged, minSize, &upright, &error)) << error.toStdString();
                // The size asked for is in upright terms, while the reference is decoded from the
                // untagged original in stored terms. A turned photo therefore asks the reference
                // for the transposed size: 100 x 60 upright becomes 60 x 100 stored.
                const QSize storedMin = turned ? minSize.transposed() : minSize;
                const QImage expected = UprightByDefinition(
                    ReferencePixels(original, storedMin.width(), storedMin.height()), orientation);
                EXPECT_TRUE(SamePixels(upright, expected)) << minSize.width();
                // At least the size asked for, where the photo is that large.
                EXPECT_GE(upright.width(), std::min(minSize.width(), fullSize.width()));
                EXPECT_GE(upright.height(), std::min(minSize.height(), fullSize.height()));
            }
        }
    }
}

// vips autorot is the independent reference. Each of the 16 files must match it closely and must
// differ clearly from its own horizontal mirror.
TEST(UprightDecoder, TheOrientationSetOfAnotherCameraStandsAsVipsStandsIt) {
    // Sixteen files from elsewhere: a scene stored in the eight ways, each tagged to stand upright; vips
    // stands them up by its own code.
    const TTestFolder folder;
    for (const char* shape : {"landscape", "portrait"}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const fs::path file =
                kPhotos / "orientation" / (std::string(shape) + "_" + std::to_string(orientation) + ".jpg");
            // The same reference file is overwritten on each pass, so only the current file's
            // expectation is ever read.
            const fs::path reference = folder / "vips.png";
            ASSERT_EQ(
                RunProgram(QStringLiteral("vips"), {QStringLiteral("autorot"), Arg(file), Arg(reference)}),
                0);
            const QImage expected(Arg(reference));
            QImage upright;
            QString error;
            ASSERT_TRUE(LoadUprightJpegToFit(file, QSize(), &upright, &error)) << error.toStdString();
            // The same decoder library below both; a picture lying on its side or mirrored differs by far
            // more.
            EXPECT_LT(MeanDifference(upright, expected), 1.0) << file;
            // This guards against a scene so symmetric that a missing flip would still pass the
            // check above.
            EXPECT_GT(MeanDifference(upright.mirrored(true, false), expected), 10.0) << file;
        }
    }
}

TEST(UprightDecoder, DecodesAtTheSmallestScaleThatCoversTheSizeAskedFor) {
    const TTestFolder folder;
    const std::string photo = ReadBytes(kPhotos / "tests/22-canon_tags.jpg"); // 1600 x 1200
    const fs::path standing = CopyPhoto("tests/22-canon_tags.jpg", folder.Path(), "standing.jpg");
    // Orientation 6 turns the 1600 x 1200 stored photo into 1200 x 1600 upright.
    SetOrientation(standing, 6);
    const std::string standingPhoto = ReadBytes(standing);
    const struct {
        const char* name;
        const std::string* jpeg;
        QSize minSize;
        QSize decoded;
    } cases[] = {
        {"Eighth", &photo, {200, 150}, {200, 150}},
        {"OnePixelMoreNeedsAQuarter", &photo, {201, 150}, {400, 300}},
        {"ThreeEighths", &photo, {500, 300}, {600, 450}},
        {"NoSizeIsFullSize", &photo, {}, {1600, 1200}},
        {"NeverLargerThanStored", &photo, {3000, 3000}, {1600, 1200}},
        {"StandingPhotoAsksUpright", &standingPhoto, {150, 200}, {150, 200}},
    };
    // Decoding uses eighths of 1600 x 1200. 200 x 150 fits 1/8 exactly. 201 wide needs 2/8, which
    // is 400 x 300. 500 x 300 needs 3/8, which is 600 x 450, because 2/8 gives only 400 wide. The
    // standing photo's upright 150 x 200 is a stored 200 x 150, so 1/8 suffices.
    for (const auto& c : cases) {
        QImage picture;
        ASSERT_TRUE(DecodeUprightJpeg(*c.jpeg, c.minSize, &picture, nullptr)) << c.name;
        EXPECT_EQ(picture.size(), c.decoded) << c.name;
    }
    // To fit a box: 1600 x 1200 into 128 x 128 is 128 x 96, which an eighth covers.
    QImage fitted;
    ASSERT_TRUE(DecodeUprightJpegToFit(photo, QSize(128, 128), &fitted, nullptr));
    EXPECT_EQ(fitted.size(), QSize(200, 150));
    // The standing photo fits the box as 96 x 128 upright, which 1/8 (150 x 200 upright) already
    // covers.
    ASSERT_TRUE(DecodeUprightJpegToFit(standingPhoto, QSize(128, 128), &fitted, nullptr));
    EXPECT_EQ(fitted.size(), QSize(150, 200));
    // ReadJpegFacts keeps both sizes: Stored as in the stream, Upright swapped for orientation 6.
    TJpegFacts facts;
    ASSERT_TRUE(ReadJpegFacts(standingPhoto, &facts));
    EXPECT_EQ(facts.Stored, QSize(1600, 1200));
    EXPECT_EQ(facts.Upright(), QSize(1200, 1600));
}

// A truncated stream still decodes to its full size, while input without a decodable image fails
// with a message.
TEST(UprightDecoder, DamagedDataShowsWhatIsThereAndWhatIsNoPictureFails) {
    const std::string photo = ReadBytes(kPhotos / "gps/DSCN0010.jpg");
    QImage picture;
    QString error;
    // A photo cut in half: the missing half stays grey, as in any viewer.
    ASSERT_TRUE(DecodeUprightJpeg(photo.substr(0, photo.size() / 2), {}, &picture, &error));
    EXPECT_EQ(picture.size(), QSize(640, 480));
    const QRgb bottom = picture.pixel(320, 470);
    // Equal red and green near the bottom row, which lies in the half that was cut off, is taken
    // as the grey fill.
    EXPECT_EQ(qRed(bottom), qGreen(bottom));

    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"Empty", ""},
        {"Text", "Dies ist kein Bild.\r\n"},
        {"OnlyTheHeaders", photo.substr(0, 600)},
        {"StartOfImageOnly", std::string("\xFF\xD8\xFF\xE0", 4)},
    };
    for (const auto& c : broken) {
        error.clear();
        EXPECT_FALSE(DecodeUprightJpeg(c.bytes, {}, &picture, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        // When no orientation can be read, JpegOrientation falls back to 1, the untransformed
        // case.
        EXPECT_EQ(JpegOrientation(c.bytes), 1) << c.name;
    }
}

TEST(UprightDecoder, FilesThatCannotBeReadAreNamedInTheError) {
    const TTestFolder folder;
    // A space and a non-ASCII letter in the name check that the path reaches the error text
    // intact.
    const fs::path name = folder / "Urlaub Übersicht.jpg";
    const struct {
        const char* name;
        fs::path file;
        const char* reason;
    } cases[] = {
        {"Missing", name, "nicht gefunden"},
        {"Folder", folder.Path(), "Ordner"},
    };
    for (const auto& c : cases) {
        QImage picture;
        QString error;
        // A missing file and a folder must each fail with an error naming both the path and the
        // reason.
        EXPECT_FALSE(LoadUprightJpegToFit(c.file, QSize(100, 100), &picture, &error)) << c.name;
        EXPECT_TRUE(error.contains(PathDisplayText(c.file))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    // The file now exists but holds no JPEG, so the failure comes from decoding; the error must
    // still name the file.
    WriteBytes(name, "kein Bild");
    QImage picture;
    QString error;
    EXPECT_FALSE(LoadUprightJpegToFit(name, QSize(100, 100), &picture, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Urlaub Übersicht.jpg"))) << error.toStdString();
}

TEST(UprightDecoder, PrintPhotosInCmykComeUprightToo) {
    const TTestFolder folder;
    const fs::path cmyk = folder / "cmyk.jpg";
    ASSERT_EQ(
        RunProgram(QStringLiteral("vips"), {QStringLiteral("colourspace"), Arg(kPhotos / "gps/DSCN0010.jpg"),
                                            Arg(cmyk), QStringLiteral("cmyk")}),
        0);
    // Orientation 8 turns the 640 x 480 photo upright to 480 x 640; fitting it into 160 x 160
    // gives 120 x 160.
    SetOrientation(cmyk, 8);
    QImage upright;
    QString error;
    ASSERT_TRUE(LoadUprightJpegToFit(cmyk, QSize(160, 160), &upright, &error)) << error.toStdString();
    EXPECT_EQ(upright.size(), QSize(120, 160));
    QImage rgb;
    const fs::path plain = CopyPhoto("gps/DSCN0010.jpg", folder.Path());
    SetOrientation(plain, 8);
    ASSERT_TRUE(LoadUprightJpegToFit(plain, QSize(160, 160), &rgb, &error));
    // Colours go through a profile on the way to CMYK and back without one: close, not equal.
    EXPECT_LT(MeanDifference(upright, rgb), 40.0);
    // Turned 180 degrees, the plain decode must match worse than unturned, which shows the CMYK
    // path applied the orientation.
    EXPECT_GT(MeanDifference(upright, rgb.mirrored(true, true)), MeanDifference(upright, rgb));
}

} // namespace
