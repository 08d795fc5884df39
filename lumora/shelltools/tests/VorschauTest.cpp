// SPDX-License-Identifier: MIT
#include "lumora/shelltools/Vorschau.h"

#include "lumora/shelltools/PreviewPicture.h"
#include "lumora/shelltools/tests/ShellTestFiles.h"
#include "support/FileWriter.h"
#include "support/widgets/ScriptedUserDialogs.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// A JPEG file: red, with a blue band across its top tenth and a green band along its left tenth, so that
/// every quarter turn looks different.
QString writePhoto(const QTemporaryDir& dir, const QString& name, int width, int height) {
    // Red is the background; the blue test comes first, so blue wins the top-left corner and green
    // covers only the left tenth below the band (for 400 x 300: blue rows 0 to 29, green columns 0
    // to 39 from row 30 down).
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y < height / 10) {
                image.setPixel(x, y, qRgb(0, 0, 255));
            } else if (x < width / 10) {
                image.setPixel(x, y, qRgb(0, 255, 0));
            }
        }
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
}

// The colour tests leave wide margins (over 200, under 60) because JPEG compression shifts the
// stored colour values.
bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

// White is what the view shows beside a picture that does not fill it.
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

// The preview belongs to a shown 600 x 400 owner window and is sized 175 x 172; mDialogs is
// declared before mPreview, so it records every box the preview shows.
class VorschauTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mOwner.resize(600, 400);
        mOwner.show();
        mPreview.ShowPreview();
        mPreview.resize(175, 172);
    }

    /// Loads `path` and waits until the preview shows it.
    void load(const QString& path) {
        // The spy exists before LoadPicture, so a PictureShown emitted later is caught; wait()
        // fails the test if no picture arrives within its timeout.
        QSignalSpy shown(&mPreview, &TForm8::PictureShown);
        mPreview.LoadPicture(NativePath(path));
        ASSERT_TRUE(shown.wait());
    }

    QTemporaryDir mDir;
    TScriptedUserDialogs mDialogs;
    QWidget mOwner;
    TForm8 mPreview{&mOwner};
};

TEST_F(VorschauTest, APortraitIsShownWholeAtTheTopLeft) {
    EXPECT_EQ(mPreview.windowTitle(), QStringLiteral("Vorschau"));
    EXPECT_TRUE(mPreview.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "stays above the main window";
    load(writePhoto(mDir, QStringLiteral("hoch.jpg"), 600, 1200));

    // The grab is of the image view, not the decoded picture, so it shows the fitting and the
    // white around it.
    const QImage seen = mPreview.Image321->grab().toImage();
    ASSERT_EQ(seen.size(), QSize(175, 172));
    // 600 x 1200 fitted into 175 x 172 is 86 x 172: the whole height, from the left edge.
    EXPECT_TRUE(isRed(seen.pixel(60, 100)));
    EXPECT_TRUE(isRed(seen.pixel(84, 170))) << "the bottom of the picture is in the window";
    EXPECT_TRUE(isWhite(seen.pixel(90, 100))) << "white beside the picture";
    EXPECT_TRUE(isWhite(seen.pixel(170, 5)));
    // The band is a tenth of 1200 rows, about 17 of the 172 drawn, so row 2 lies inside it.
    EXPECT_TRUE(isBlue(seen.pixel(40, 2))) << "the blue band is at the top";
}

TEST_F(VorschauTest, QuarterTurnsAddUpAndTheNextImageComesUnturned) {
    const QString photo = writePhoto(mDir, QStringLiteral("quer.jpg"), 400, 300);
    load(photo);
    // ShownPicture is the picture as decoded and turned, before it is fitted into the view.
    const QImage loaded = mPreview.ShownPicture();
    ASSERT_FALSE(loaded.isNull());

    mPreview.N90Grad1->trigger();
    const QImage quarter = mPreview.ShownPicture();
    EXPECT_EQ(quarter.size(), loaded.size().transposed());
    // The pixel in the middle of the top row, in the blue band, becomes the middle of the
    // rightmost column after a clockwise quarter turn.
    EXPECT_EQ(quarter.pixel(quarter.width() - 1, quarter.height() / 2), loaded.pixel(loaded.width() / 2, 0))
        << "clockwise: the top edge becomes the right edge";
    mPreview.N270Grad1->trigger();
    // Quarter turns only move pixels, so exact image equality holds after turning back.
    EXPECT_EQ(mPreview.ShownPicture(), loaded) << "90 then 270 restores the picture";

    mPreview.N90Grad1->trigger();
    mPreview.N90Grad1->trigger();
    const QImage twice = mPreview.ShownPicture();
    mPreview.N180Grad1->trigger();
    // Turns add up modulo a whole turn: 90 + 90 + 180 is 360 and gives back the loaded picture.
    EXPECT_EQ(mPreview.ShownPicture(), loaded) << "90 + 90 + 180 is a whole turn";
    mPreview.N180Grad1->trigger();
    EXPECT_EQ(mPreview.ShownPicture(), twice) << "90 + 90 equals 180";
    EXPECT_EQ(mPreview.Image321->Picture(), twice) << "the view shows the turned picture";

    // A new file starts unturned: landscape again instead of the transposed size.
    load(writePhoto(mDir, QStringLiteral("anderes.jpg"), 400, 300));
    EXPECT_EQ(mPreview.ShownPicture().size(), loaded.size()) << "the next image is shown unturned";
}

TEST_F(VorschauTest, APhotoTakenOnItsSideIsShownUprightAndTurnsFromThere) {
    // Stored across with its blue band at the top; orientation 6 says it is seen turned clockwise, so
    // the band belongs at the right edge of a standing picture.
    const QString stored = writePhoto(mDir, QStringLiteral("tmp.jpg"), 400, 300);
    const QString photo = mDir.filePath(QStringLiteral("hochkant.jpg"));
    // The Exif segment goes right after the JPEG start, so the stored pixels are those of the
    // landscape photo and only the orientation tag tells the loader to stand it up.
    writeBytes(photo, withExifOrientation(readBytes(stored), 6));
    load(photo);
    const QImage upright = mPreview.ShownPicture();
    ASSERT_LT(upright.width(), upright.height()) << "standing";
    // A tenth of the stored height turns into the rightmost tenth of the upright width, so a
    // column two pixels from the right edge is blue.
    EXPECT_TRUE(isBlue(upright.pixel(upright.width() - 2, upright.height() / 2)));
    EXPECT_TRUE(isRed(upright.pixel(upright.width() / 2, upright.height() / 2)));
    const QImage seen = mPreview.Image321->grab().toImage();
    // FittedSize gives the width drawn in the view; the test samples two pixels inside its right
    // edge.
    EXPECT_TRUE(isBlue(seen.pixel(FittedSize(upright.size(), seen.size()).width() - 2, 100)))
        << "the window shows it standing";

    mPreview.N90Grad1->trigger();
    const QImage turned = mPreview.ShownPicture();
    ASSERT_GT(turned.width(), turned.height());
    // Another clockwise quarter turn moves the band from the right edge to the bottom.
    EXPECT_TRUE(isBlue(turned.pixel(turned.width() / 2, turned.height() - 2))) << "a quarter turn on: bottom";
}

TEST_F(VorschauTest, APhotoTurnedInPlaceIsLoadedAgainOnlyWhenItIsTheOneShown) {
    const QString photo = writePhoto(mDir, QStringLiteral("bild.jpg"), 400, 304);
    load(photo);
    ASSERT_GT(mPreview.ShownPicture().width(), mPreview.ShownPicture().height());
    // Turned by a job: the same file, standing now.
    ASSERT_TRUE(QFile::remove(photo));
    // The rewrite must reach the same path, so the preview has a changed file under the name it
    // already shows.
    ASSERT_EQ(writePhoto(mDir, QStringLiteral("bild.jpg"), 304, 400), photo);

    QSignalSpy shown(&mPreview, &TForm8::PictureShown);
    // A change to a file not shown does nothing: the picture is still landscape immediately
    // afterwards, with no reload.
    mPreview.PictureChanged(NativePath(mDir.filePath(QStringLiteral("andere.jpg"))));
    EXPECT_GT(mPreview.ShownPicture().width(), mPreview.ShownPicture().height()) << "another photo changed";
    mPreview.PictureChanged(NativePath(photo));
    // Only the shown file's change reloads it, and exactly once.
    ASSERT_TRUE(shown.wait());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_LT(mPreview.ShownPicture().width(), mPreview.ShownPicture().height());
}

TEST_F(VorschauTest, AFileThatCannotBeReadKeepsTheLastPicture) {
    const QString good = writePhoto(mDir, QStringLiteral("gut.jpg"), 400, 300);
    load(good);
    mPreview.N90Grad1->trigger();
    const QImage before = mPreview.ShownPicture();

    const QString broken = mDir.filePath(QStringLiteral("kaputt.jpg"));
    // The file carries a .jpg name but its contents cannot be decoded as a picture.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 kein Bild");
    file.close();
    // A failed load emits no PictureShown, so the spy waits on the loader's Failed signal.
    QSignalSpy failed(mPreview.Loader(), &TPreviewLoader::Failed);
    mPreview.LoadPicture(NativePath(broken));
    ASSERT_TRUE(failed.wait());

    ASSERT_EQ(mDialogs.mMessages.size(), 1);
    EXPECT_EQ(mDialogs.mMessages.front().kind, TMsgKind::Error);
    EXPECT_EQ(mDialogs.mMessages.front().text,
              QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden.").arg(broken));
    // The picture shown, turn included, and its file name are both kept after the failure.
    EXPECT_EQ(mPreview.ShownPicture(), before);
    EXPECT_EQ(mPreview.PictureFile(), NativePath(good));
}

TEST_F(VorschauTest, ALargerWindowGetsASharperDecodeOfTheSamePicture) {
    load(writePhoto(mDir, QStringLiteral("gross.jpg"), 2400, 1600));
    // 300 x 200 is one eighth of each side of the 2400 x 1600 photo, for the 175 x 172 window.
    EXPECT_EQ(mPreview.ShownPicture().size(), QSize(300, 200));
    mPreview.N90Grad1->trigger();
    QSignalSpy shown(&mPreview, &TForm8::PictureShown);
    mPreview.resize(700, 600);
    // Enlarging the window decodes the same file again and emits PictureShown once more.
    ASSERT_TRUE(shown.wait());
    // Three eighths of 2400 x 1600 is 900 x 600; the quarter turn that was applied stays, giving
    // 600 x 900.
    EXPECT_EQ(mPreview.ShownPicture().size(), QSize(600, 900)) << "three eighths, still turned";
}

TEST_F(VorschauTest, ClosingTellsTheMainWindow) {
    QSignalSpy closed(&mPreview, &TForm8::Closed);
    // Closing emits Closed exactly once and hides the preview.
    mPreview.close();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(mPreview.isVisible());
}

} // namespace
