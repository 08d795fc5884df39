// SPDX-License-Identifier: MIT
#include "lumora/imaging/PictureTransform.h"
#include "lumora/imaging/tests/PhotoFixtures.h"
#include "lumora/shelltools/PreviewLoader.h"
#include "lumora/shelltools/PreviewPicture.h"
#include "lumora/shelltools/tests/ShellTestFiles.h"
#include "support/FileWriter.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

/// A JPEG file of the given size: left half red, right half blue.
QString writeJpeg(const QTemporaryDir& dir, const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG", 90));
    return path;
}

TEST(PreviewPicture, FitsWithItsProportionsUpAndDown) {
    const struct {
        QSize picture, box, fitted;
    } cases[] = {
        {{6000, 4000}, {175, 172}, {175, 117}}, // landscape: the width decides
        {{4000, 6000}, {175, 172}, {115, 172}}, // portrait in a landscape-shaped window: the height decides
        {{100, 50}, {175, 172}, {175, 88}},     // small pictures grow to fill the window
        {{10000, 1}, {175, 172}, {175, 1}},     // never thinner than one pixel
        {{640, 480}, {0, 172}, {}},             // no window, no picture
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FittedSize(c.picture, c.box), c.fitted) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(PreviewPicture, DecodesLargePhotosOnlyAsLargeAsTheWindowNeeds) {
    const QTemporaryDir dir;
    const struct {
        QSize photo, box, decoded;
    } cases[] = {
        {{2400, 1600}, {175, 172}, {300, 200}}, // an eighth still fills 175 wide
        {{1600, 2400}, {175, 172}, {200, 300}}, // the same, standing
        {{2400, 1600}, {700, 600}, {900, 600}}, // a larger window needs three eighths
        {{160, 120}, {175, 172}, {160, 120}},   // small pictures are decoded whole
    };
    for (const auto& c : cases) {
        const QString path = writeJpeg(dir, QStringLiteral("foto.jpg"), c.photo.width(), c.photo.height());
        QImage picture;
        QString error;
        ASSERT_TRUE(LoadPreviewPicture(NativePath(path), c.box, &picture, &error)) << error.toStdString();
        EXPECT_EQ(picture.size(), c.decoded) << c.photo.width() << " in " << c.box.width();
        // Still the photo: red on the left, blue on the right.
        EXPECT_GT(qRed(picture.pixel(2, 2)), 200);
        EXPECT_GT(qBlue(picture.pixel(picture.width() - 3, 2)), 200);
        const QImage fitted = FitPicture(picture, c.box);
        EXPECT_EQ(fitted.size(), FittedSize(c.photo, c.box));
    }
}

TEST(PreviewPicture, RawAndHeifPhotosComeUprightFromTheirOwnPictures) {
    const QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("lying.nef"));
    writeBytes(raw, QByteArray::fromStdString(photofixture::RawFile(6)));
    const struct {
        const char* name;
        std::filesystem::path file;
        QSize decoded;
    } cases[] = {
        // The raw file's preview (320 x 160 as the sensor saw it), stood up by the raw file's orientation
        // and decoded at the quarter that fills the window in either orientation (30 x 60).
        {"raw", NativePath(raw), {40, 80}},
        // Turned by libheif (irot), not a second time by its Exif orientation.
        {"AVIF", photofixture::kAvifTurned, {32, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture;
        QString error;
        ASSERT_TRUE(LoadPreviewPicture(c.file, {60, 60}, &picture, &error)) << error.toStdString();
        EXPECT_EQ(picture.size(), c.decoded);
        EXPECT_GT(qRed(picture.pixel(picture.width() / 2, picture.height() / 4)), 200) << "red on top";
        EXPECT_GT(qBlue(picture.pixel(picture.width() / 2, 3 * picture.height() / 4)), 200);
    }
}

TEST(PreviewPicture, RefusesWhatIsNoPicture) {
    const QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("kaputt.jpg"));
    writeBytes(corrupt, QByteArray("\xFF\xD8\xFF\xE0 kein Bild", 15));
    const QString text = dir.filePath(QStringLiteral("text.jpg"));
    writeBytes(text, "Dies ist kein Bild.\r\n");
    const QString empty = dir.filePath(QStringLiteral("leer.jpg"));
    writeBytes(empty, {});
    const QString cutHeic = dir.filePath(QStringLiteral("kaputt.heic"));
    QFile heic(QString::fromStdString(photofixture::kHeicPhoto.string()));
    ASSERT_TRUE(heic.open(QIODevice::ReadOnly));
    writeBytes(cutHeic, heic.read(500));
    for (const QString& path :
         {corrupt, text, empty, cutHeic, dir.filePath(QStringLiteral("fehlt.jpg")), dir.path()}) {
        QImage picture(1, 1, QImage::Format_RGB32);
        QString error;
        EXPECT_FALSE(LoadPreviewPicture(NativePath(path), {175, 172}, &picture, &error))
            << path.toStdString();
        EXPECT_EQ(error, QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden.").arg(path));
        EXPECT_EQ(picture.size(), QSize(1, 1)) << "the earlier picture stays";
    }
}

TEST(PreviewPicture, ReadsFilesWhoseNamesAreNotUtf8) {
    const QTemporaryDir dir;
    const QString written = writeJpeg(dir, QStringLiteral("tmp.jpg"), 320, 240);
    // The name of an old Windows disk: "München" in Windows-1252, which Qt cannot spell.
    const std::filesystem::path file = NativePath(dir.path()) / std::string("M\xfcnchen.jpg");
    std::filesystem::rename(NativePath(written), file);
    QImage picture;
    QString error;
    ASSERT_TRUE(LoadPreviewPicture(file, {175, 172}, &picture, &error)) << error.toStdString();
    EXPECT_EQ(picture.size(), QSize(200, 150));
}

TEST(PreviewPicture, ReadsOtherFormatsQtKnows) {
    const QTemporaryDir dir;
    QImage png(40, 20, QImage::Format_RGB32);
    png.fill(Qt::green);
    const QString path = dir.filePath(QStringLiteral("grafik.png"));
    ASSERT_TRUE(png.save(path));
    QImage picture;
    ASSERT_TRUE(LoadPreviewPicture(NativePath(path), {175, 172}, &picture, nullptr));
    EXPECT_EQ(picture.size(), QSize(40, 20));
}

TEST(PreviewPicture, QuarterTurnsAddUp) {
    // Four different corners, so every turn shows.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(2, 0, qRgb(0, 255, 0));
    picture.setPixel(0, 1, qRgb(0, 0, 255));

    const QImage quarter = RotatedPicture(picture, 1);
    ASSERT_EQ(quarter.size(), QSize(2, 3));
    EXPECT_EQ(quarter.pixel(1, 0), qRgb(255, 0, 0)) << "clockwise: the top-left corner goes to the top right";
    EXPECT_EQ(quarter.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(quarter.pixel(1, 2), qRgb(0, 255, 0));

    EXPECT_EQ(RotatedPicture(quarter, 3), picture) << "90 then 270 restores";
    EXPECT_EQ(RotatedPicture(quarter, 1), RotatedPicture(picture, 2)) << "90 twice is 180";
    EXPECT_EQ(RotatedPicture(picture, -1), RotatedPicture(picture, 3));
    EXPECT_EQ(RotatedPicture(picture, 4), picture);
}

/// The colour a pixel of a flat quadrant shows, as one letter: red, green, blue, yellow; '?' for others.
char colourLetter(QRgb pixel) {
    const bool red = qRed(pixel) > 180;
    const bool green = qGreen(pixel) > 180;
    const bool blue = qBlue(pixel) > 180;
    if (red && green && !blue) {
        return 'Y';
    }
    if (red && !green && !blue) {
        return 'R';
    }
    if (green && !red && !blue) {
        return 'G';
    }
    if (blue && !red && !green) {
        return 'B';
    }
    return '?';
}

/// The colours of the four quadrants: top left, top right, bottom left, bottom right.
QString quadrants(const QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    QString result;
    for (const QPoint at : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                            QPoint(3 * w / 4, 3 * h / 4)}) {
        result += QLatin1Char(colourLetter(picture.pixel(at)));
    }
    return result;
}

TEST(PreviewPicture, PhotosComeUprightWhateverOrientationTheCameraNoted) {
    // The photo as the photographer saw it: 48 x 32, red top left, green top right, blue bottom left,
    // yellow bottom right. Each row says how a camera stores it for that orientation (as the Exif
    // standard defines them): its size and its quadrants in the same order.
    const struct {
        int orientation;
        QSize stored;
        const char* storedQuadrants;
    } cases[] = {
        {1, {48, 32}, "RGBY"}, {2, {48, 32}, "GRYB"}, {3, {48, 32}, "YBGR"}, {4, {48, 32}, "BYRG"},
        {5, {32, 48}, "RBGY"}, {6, {32, 48}, "GYRB"}, {7, {32, 48}, "YGBR"}, {8, {32, 48}, "BRYG"},
    };
    const QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        QImage stored(c.stored, QImage::Format_RGB32);
        const auto colourOf = [](char letter) {
            return letter == 'R'   ? qRgb(255, 0, 0)
                   : letter == 'G' ? qRgb(0, 255, 0)
                   : letter == 'B' ? qRgb(0, 0, 255)
                                   : qRgb(255, 255, 0);
        };
        const int w = c.stored.width();
        const int h = c.stored.height();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int quadrant = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
                stored.setPixel(x, y, colourOf(c.storedQuadrants[quadrant]));
            }
        }
        QBuffer encoded;
        ASSERT_TRUE(encoded.open(QIODevice::WriteOnly));
        ASSERT_TRUE(stored.save(&encoded, "JPEG", 95));
        const QString path = dir.filePath(QStringLiteral("foto%1.jpg").arg(c.orientation));
        writeBytes(path, withExifOrientation(encoded.data(), c.orientation));

        QImage picture;
        QString error;
        ASSERT_TRUE(LoadPreviewPicture(NativePath(path), {175, 172}, &picture, &error))
            << error.toStdString();
        EXPECT_EQ(picture.size(), QSize(48, 32));
        EXPECT_EQ(quadrants(picture), QStringLiteral("RGBY"));
    }
    // Values outside 1 to 8 leave the picture as stored.
    QImage plain(4, 2, QImage::Format_RGB32);
    plain.fill(Qt::red);
    plain.setPixel(0, 0, qRgb(0, 0, 255));
    for (const int orientation : {0, 9, -1, 65535}) {
        EXPECT_EQ(UprightPicture(plain, orientation), plain) << orientation;
    }
}

/// Mean difference of two pictures of one size per colour channel (0 to 255).
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

TEST(PreviewPicture, RealPhotosOfEveryOrientationLookLikeTheUprightOne) {
    // The same scene stored in each of the eight ways, once taken across and once upright; each photo
    // shows its orientation's number in the middle, so even the right way round they differ a little.
    for (const QString& kind : {QStringLiteral("landscape"), QStringLiteral("portrait")}) {
        const auto load = [&kind](int orientation) {
            QImage picture;
            QString error;
            EXPECT_TRUE(LoadPreviewPicture(
                NativePath(QStringLiteral(LUMORA_TESTDATA_DIR "/photos/orientation/%1_%2.jpg")
                               .arg(kind)
                               .arg(orientation)),
                {175, 172}, &picture, &error))
                << error.toStdString();
            return picture;
        };
        // Compared small and smoothed: the scene counts, not where each file's JPEG blocks fell.
        const auto small = [](const QImage& picture) {
            return picture.scaled(picture.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const QImage upright = load(1);
        ASSERT_FALSE(upright.isNull());
        EXPECT_EQ(upright.width() > upright.height(), kind == QStringLiteral("landscape"));
        for (int orientation = 2; orientation <= 8; ++orientation) {
            SCOPED_TRACE(kind.toStdString() + " " + std::to_string(orientation));
            const QImage picture = load(orientation);
            ASSERT_EQ(picture.size(), upright.size());
            const double difference = meanDifference(small(picture), small(upright));
            EXPECT_LT(difference, 20);
            // Mirrored or upside down it differs clearly more.
            for (const int wrong : {2, 3, 4}) {
                EXPECT_GT(meanDifference(small(UprightPicture(picture, wrong)), small(upright)),
                          difference + 10)
                    << wrong;
            }
        }
    }
}

TEST(PreviewLoader, ShowsOnlyTheLatestOfRequestsThatCameFasterThanDecoding) {
    const QTemporaryDir dir;
    const QString first = writeJpeg(dir, QStringLiteral("erstes.jpg"), 800, 600);
    const QString second = writeJpeg(dir, QStringLiteral("zweites.jpg"), 600, 800);
    const QString latest = writeJpeg(dir, QStringLiteral("drittes.jpg"), 160, 120);
    TPreviewLoader loader;
    QSignalSpy loaded(&loader, &TPreviewLoader::Loaded);
    QSignalSpy failed(&loader, &TPreviewLoader::Failed);
    // Three clicks before the window thread gets back to its events: the first is already decoding.
    loader.Request(NativePath(first), {175, 172});
    loader.Request(NativePath(second), {175, 172});
    loader.Request(NativePath(latest), {175, 172});
    EXPECT_TRUE(loader.Busy());
    ASSERT_TRUE(loaded.wait());
    EXPECT_FALSE(loader.Busy());
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.front().at(0).value<std::filesystem::path>(), NativePath(latest));
    EXPECT_EQ(loaded.front().at(1).value<QImage>().size(), QSize(160, 120));
    EXPECT_TRUE(failed.isEmpty());

    loader.Request(NativePath(dir.filePath(QStringLiteral("fehlt.jpg"))), {175, 172});
    ASSERT_TRUE(failed.wait());
    EXPECT_EQ(failed.front().at(0).value<std::filesystem::path>(),
              NativePath(dir.filePath(QStringLiteral("fehlt.jpg"))));
    EXPECT_EQ(loaded.size(), 1);
}

TEST(PreviewLoader, GoesAwayWhileDecoding) {
    const QTemporaryDir dir;
    const QString path = writeJpeg(dir, QStringLiteral("foto.jpg"), 1200, 800);
    {
        TPreviewLoader loader;
        loader.Request(NativePath(path), {175, 172});
    }
    // Nothing is left to deliver a result to a loader that is gone; the sanitizer build checks the rest.
    QCoreApplication::processEvents();
}

} // namespace
