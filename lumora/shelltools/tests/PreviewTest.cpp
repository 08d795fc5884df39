// SPDX-License-Identifier: MIT
#include "lumora/shelltools/PreviewLoader.h"
#include "lumora/shelltools/PreviewPicture.h"
#include "support/FileWriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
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

TEST(PreviewPicture, RefusesWhatIsNoPicture) {
    const QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("kaputt.jpg"));
    writeBytes(corrupt, QByteArray("\xFF\xD8\xFF\xE0 kein Bild", 15));
    const QString text = dir.filePath(QStringLiteral("text.jpg"));
    writeBytes(text, "Dies ist kein Bild.\r\n");
    const QString empty = dir.filePath(QStringLiteral("leer.jpg"));
    writeBytes(empty, {});
    for (const QString& path :
         {corrupt, text, empty, dir.filePath(QStringLiteral("fehlt.jpg")), dir.path()}) {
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
