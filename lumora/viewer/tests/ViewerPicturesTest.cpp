// SPDX-License-Identifier: MIT
// The viewer's pictures on real photos: upright, fitted, decoded ahead, and the failures a user meets.
#include "lumora/viewer/ViewerPictures.h"

#include "lumora/imaging/tests/PhotoFixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kPhotos = LUMORA_TESTDATA_DIR "/photos";

/// Waits for the loader's next Ready (the decode runs on a worker thread; the signal ends the wait).
void waitForReady(TViewerPictures& pictures) {
    QSignalSpy ready(&pictures, &TViewerPictures::Ready);
    ASSERT_TRUE(ready.wait(30000));
}

/// The picture of `file` as the window gets it: asked for, waited for, asked again.
QImage shownPicture(TViewerPictures& pictures, const fs::path& file, QString* error = nullptr) {
    QImage picture;
    QString reason;
    if (!pictures.Show(file, &picture, &reason)) {
        waitForReady(pictures);
        EXPECT_TRUE(pictures.Show(file, &picture, &reason)) << file;
    }
    if (error != nullptr) {
        *error = reason;
    }
    return picture;
}

double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return 255;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int i = 0; i < x.width() * 3; ++i) {
            sum += std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]);
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

TEST(ViewerPicturesTest, EveryOrientationIsShownUprightAndFittedIntoTheBox) {
    TViewerPictures pictures(64 << 20, 2);
    pictures.SetBox(QSize(300, 300));
    const QImage reference = shownPicture(pictures, kPhotos / "orientation/landscape_1.jpg");
    ASSERT_EQ(reference.size(), QSize(300, 225));
    EXPECT_EQ(PhotoSizeOf(reference), QSize(600, 450)) << "the size of the whole photo travels along";
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const fs::path file = kPhotos / ("orientation/landscape_" + std::to_string(orientation) + ".jpg");
        const QImage picture = shownPicture(pictures, file);
        EXPECT_EQ(picture.size(), QSize(300, 225));
        EXPECT_EQ(PhotoSizeOf(picture), QSize(600, 450));
        // The test photos carry their number, so they differ a little from each other; turned or mirrored
        // they differ by far more.
        const double upright = meanDifference(picture, reference);
        EXPECT_LT(upright, 20.0);
        EXPECT_LT(upright * 2, meanDifference(picture, reference.mirrored(true, false)));
        EXPECT_LT(upright * 2, meanDifference(picture, reference.mirrored(false, true)));
    }
    // A photo smaller than the box keeps its size; the window does not blow it up.
    const QImage small = shownPicture(pictures, kPhotos / "Canon_40D.jpg");
    EXPECT_EQ(small.size(), QSize(100, 68));
}

TEST(ViewerPicturesTest, TheNeighboursDecodedAheadAreShownWithoutWaiting) {
    TViewerPictures pictures(64 << 20, 2);
    pictures.SetBox(QSize(200, 200));
    const fs::path shown = kPhotos / "orientation/landscape_1.jpg";
    const fs::path next = kPhotos / "orientation/portrait_1.jpg";
    const fs::path previous = kPhotos / "Nikon_D70.jpg";
    QImage picture;
    QString error;
    ASSERT_FALSE(pictures.Show(shown, &picture, &error));
    QSignalSpy idle(&pictures, &TViewerPictures::BecameIdle);
    pictures.Prefetch({next, previous});
    ASSERT_TRUE(idle.wait(30000));
    EXPECT_TRUE(pictures.Idle());

    QSignalSpy ready(&pictures, &TViewerPictures::Ready);
    for (const fs::path& file : {shown, next, previous}) {
        EXPECT_TRUE(pictures.Show(file, &picture, &error)) << file;
        EXPECT_FALSE(picture.isNull()) << file;
    }
    EXPECT_TRUE(pictures.Idle()) << "nothing decoded again";
    EXPECT_EQ(ready.size(), 0);

    // Another window size is another picture.
    pictures.SetBox(QSize(100, 100));
    EXPECT_FALSE(pictures.Show(next, &picture, &error));
    waitForReady(pictures);
    ASSERT_TRUE(pictures.Show(next, &picture, &error));
    EXPECT_LE(std::max(picture.width(), picture.height()), 100);
}

TEST(ViewerPicturesTest, RawAndHeifPhotosAreShownUprightFromTheirOwnPictures) {
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    {
        QFile raw(QString::fromStdString((root / "lying.nef").string()));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(QByteArray::fromStdString(photofixture::RawFile(6)));
    }
    TViewerPictures pictures(64 << 20, 2);
    pictures.SetBox(QSize(100, 100));
    const struct {
        const char* name;
        fs::path file;
        QSize shown;
        QSize photo;
    } cases[] = {
        // The raw file's preview of 320 x 160, stood up by the raw file's orientation.
        {"raw", root / "lying.nef", {50, 100}, {160, 320}},
        // libheif turns it (irot); the Exif orientation beside it is not applied again.
        {"AVIF", photofixture::kAvifTurned, {32, 64}, {32, 64}},
        {"HEIC", photofixture::kHeicPhoto, {50, 38}, {50, 38}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage picture = shownPicture(pictures, c.file, &error);
        ASSERT_EQ(picture.size(), c.shown) << error.toStdString();
        EXPECT_EQ(PhotoSizeOf(picture), c.photo);
    }
    const QImage raw = shownPicture(pictures, root / "lying.nef");
    EXPECT_GT(qRed(raw.pixel(25, 10)), 200) << "the red half on top";
    EXPECT_GT(qBlue(raw.pixel(25, 90)), 200);
}

TEST(ViewerPicturesTest, AFileThatCannotBeDecodedGivesAGermanMessageOnce) {
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    {
        // A photo cut off inside its headers: no decoder can make a picture of it.
        QFile photo(QString::fromStdString((kPhotos / "Nikon_D70.jpg").string()));
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        QFile cut(QString::fromStdString((root / "kaputt.jpg").string()));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(photo.read(300));
    }
    {
        QFile text(QString::fromStdString((root / "text.jpg").string()));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("kein Bild");
    }
    {
        // A HEIC photo cut off inside its structure.
        QFile photo(QString::fromStdString(photofixture::kHeicPhoto.string()));
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        QFile cut(QString::fromStdString((root / "kaputt.heic").string()));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(photo.read(500));
    }
    struct TCase {
        const char* name;
        fs::path file;
    };
    const TCase cases[] = {
        {"Damaged", root / "kaputt.jpg"},
        {"DamagedHeic", root / "kaputt.heic"},
        {"NotAJpeg", root / "text.jpg"},
        {"Missing", root / "weg.jpg"},
    };
    TViewerPictures pictures(64 << 20, 1);
    pictures.SetBox(QSize(400, 300));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture;
        QString error;
        ASSERT_FALSE(pictures.Show(c.file, &picture, &error));
        QSignalSpy ready(&pictures, &TViewerPictures::Ready);
        ASSERT_TRUE(ready.wait(30000));
        EXPECT_TRUE(ready.at(0).at(1).value<QImage>().isNull());
        ASSERT_TRUE(pictures.Show(c.file, &picture, &error)) << "the failure is kept, not decoded again";
        EXPECT_TRUE(picture.isNull());
        EXPECT_TRUE(error.contains(QString::fromStdString(c.file.filename().string())))
            << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Die Datei"))) << error.toStdString();
    }
}

TEST(ViewerPicturesTest, AForgottenFileIsDecodedAgainAsItIsNow) {
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("bild.jpg"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString((kPhotos / "orientation/landscape_1.jpg").string()), photo));
    const fs::path file(photo.toStdString());
    TViewerPictures pictures(64 << 20, 1);
    pictures.SetBox(QSize(300, 300));
    ASSERT_EQ(shownPicture(pictures, file).size(), QSize(300, 225));

    // Replaced by a portrait photo of the same time of change, as a lossless turn leaves it.
    const auto written = fs::last_write_time(file);
    fs::copy_file(kPhotos / "orientation/portrait_1.jpg", file, fs::copy_options::overwrite_existing);
    fs::last_write_time(file, written);
    pictures.Forget(file);
    QImage picture;
    QString error;
    EXPECT_FALSE(pictures.Show(file, &picture, &error));
    waitForReady(pictures);
    ASSERT_TRUE(pictures.Show(file, &picture, &error));
    EXPECT_GT(picture.height(), picture.width());
}

} // namespace
