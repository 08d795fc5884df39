// SPDX-License-Identifier: MIT
// The resize of raw and HEIF photos: a new JPEG of their picture beside them, with their Exif data, read
// back by exiftool; never a JPEG in their place.
#include "lumora/imaging/tests/PhotoFixtures.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/tests/RenameTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

namespace {

using namespace photofixture;

/// exiftool's reading of `file` (numbers as numbers, -n), one object.
QJsonObject exiftoolOf(const QString& file) {
    int exitCode = -1;
    QProcess process;
    process.start(QStringLiteral("exiftool"), {QStringLiteral("-j"), QStringLiteral("-n"), file});
    process.waitForFinished(-1);
    exitCode = process.exitCode();
    EXPECT_EQ(exitCode, 0) << file.toStdString();
    const QJsonArray all = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

class ResizeIntoJpegTest : public RenameJobFixture {
protected:
    /// Writes `bytes` into the folder as `name` and puts a row of it into the list directly (the list
    /// reads in JPEG files only).
    QString addFile(const QString& name, const QByteArray& bytes) {
        const QString path = mFolder + name;
        writeAll(path, bytes);
        TImageRow row;
        row.Caption = name;
        row.Cells[CellFolder] = mFolder;
        row.Cells[CellResolution] = QStringLiteral("6048x4032");
        row.File = TNativePath(NativePath(path));
        mRows.AppendRows({row});
        return path;
    }

    void addRawAndHeif() {
        mRaw = QByteArray::fromStdString(RawFile(6));
        addFile(QStringLiteral("DSC_0001.NEF"), mRaw);
        mHeic = readAll(kHeicPhoto);
        addFile(QStringLiteral("IMG_0002.HEIC"), mHeic);
        mAvif = readAll(kAvifTurned);
        addFile(QStringLiteral("IMG_0003.AVIF"), mAvif);
    }

    static RenameOptions resizeOptions(RenameMode mode, const QString& target) {
        RenameOptions options = urlaubOptions();
        options.Mode = mode;
        options.TargetFolder = target;
        options.Resize = true;
        options.ResizeTo = TResizeChoice::LongSide;
        options.ResizeLongSide = 100;
        options.Quality = 90;
        return options;
    }

    QByteArray mRaw;
    QByteArray mHeic;
    QByteArray mAvif;
};

TEST_F(ResizeIntoJpegTest, CopiesOfRawAndHeifPhotosGetAJpegBesideThemWithTheirExifData) {
    addRawAndHeif();
    const QString target = mTemp.path() + QStringLiteral("/Kopien");
    ASSERT_TRUE(QDir().mkpath(target));

    run(resizeOptions(RenameMode::CopyTo, target));

    const QString copies = target + QLatin1Char('/');
    EXPECT_FALSE(mRunner.LastResult().AnyFailed()) << str(mRunner.Lines());
    EXPECT_EQ(entriesOf(target),
              (QStringList{QStringLiteral("Urlaub_001.jpg"), QStringLiteral("Urlaub_001.nef"),
                           QStringLiteral("Urlaub_002.heic"), QStringLiteral("Urlaub_002.jpg"),
                           QStringLiteral("Urlaub_003.avif"), QStringLiteral("Urlaub_003.jpg")}));
    // The photos themselves are copied as they are, and the originals stay.
    EXPECT_EQ(readAll(copies + QStringLiteral("Urlaub_001.nef")), mRaw);
    EXPECT_EQ(readAll(copies + QStringLiteral("Urlaub_002.heic")), mHeic);
    EXPECT_EQ(readAll(mFolder + QStringLiteral("DSC_0001.NEF")), mRaw);
    EXPECT_TRUE(rowLines().contains(RenameText::ResizedIntoJpeg.arg(
        copies + QStringLiteral("Urlaub_001.nef"), copies + QStringLiteral("Urlaub_001.jpg"))))
        << str(rowLines());

    // The raw file's preview (320 x 160 as the sensor saw it, orientation 6) stands upright at 50 x 100.
    const QJsonObject raw = exiftoolOf(copies + QStringLiteral("Urlaub_001.jpg"));
    EXPECT_EQ(raw[QStringLiteral("FileType")].toString(), QStringLiteral("JPEG"));
    EXPECT_EQ(raw[QStringLiteral("ImageWidth")].toInt(), 50);
    EXPECT_EQ(raw[QStringLiteral("ImageHeight")].toInt(), 100);
    EXPECT_EQ(raw[QStringLiteral("ExifImageWidth")].toInt(), 50);
    EXPECT_EQ(raw[QStringLiteral("ExifImageHeight")].toInt(), 100);
    EXPECT_EQ(raw[QStringLiteral("Orientation")].toInt(), 1) << "the pixels are upright";
    EXPECT_EQ(raw[QStringLiteral("Make")].toString(), QStringLiteral("NIKON CORPORATION"));
    EXPECT_EQ(raw[QStringLiteral("Model")].toString(), QStringLiteral("Z 6"));
    EXPECT_EQ(raw[QStringLiteral("ModifyDate")].toString(), QStringLiteral("2024:05:06 07:08:09"));
    EXPECT_EQ(raw[QStringLiteral("DateTimeOriginal")].toString(), QStringLiteral("2024:05:06 10:11:12"));
    EXPECT_EQ(raw[QStringLiteral("SubSecTimeOriginal")].toVariant().toString(), QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(raw[QStringLiteral("ExposureTime")].toDouble(), 0.004);
    EXPECT_DOUBLE_EQ(raw[QStringLiteral("FNumber")].toDouble(), 5.6);
    EXPECT_EQ(raw[QStringLiteral("ISO")].toInt(), 400);
    EXPECT_EQ(raw[QStringLiteral("GPSLatitudeRef")].toString(), QStringLiteral("N"));
    EXPECT_NEAR(raw[QStringLiteral("GPSLatitude")].toDouble(), 48 + 8.0 / 60, 1e-6);
    EXPECT_FALSE(raw.contains(QStringLiteral("Warning")))
        << raw[QStringLiteral("Warning")].toString().toStdString();
    QImage picture(copies + QStringLiteral("Urlaub_001.jpg"));
    ASSERT_EQ(picture.size(), QSize(50, 100));
    EXPECT_GT(qRed(picture.pixel(25, 20)), 200) << "red on top: turned as the raw file says";
    EXPECT_GT(qBlue(picture.pixel(25, 80)), 200);

    // The HEIC photo fits already: its full decode, with the camera's Exif data (its maker note stays
    // behind).
    const QJsonObject heic = exiftoolOf(copies + QStringLiteral("Urlaub_002.jpg"));
    EXPECT_EQ(heic[QStringLiteral("ImageWidth")].toInt(), 50);
    EXPECT_EQ(heic[QStringLiteral("ImageHeight")].toInt(), 38);
    EXPECT_EQ(heic[QStringLiteral("Make")].toString(), QStringLiteral("Canon"));
    EXPECT_EQ(heic[QStringLiteral("Model")].toString(), QStringLiteral("Canon DIGITAL IXUS 400"));
    EXPECT_EQ(heic[QStringLiteral("DateTimeOriginal")].toString(), QStringLiteral("2004:08:27 13:52:55"));
    EXPECT_EQ(heic[QStringLiteral("Orientation")].toInt(), 1);
    EXPECT_FALSE(heic.contains(QStringLiteral("Warning")))
        << heic[QStringLiteral("Warning")].toString().toStdString();

    // libheif stood the AVIF picture up (irot); its Exif orientation 6 is not applied again, and says 1 now.
    const QJsonObject avif = exiftoolOf(copies + QStringLiteral("Urlaub_003.jpg"));
    EXPECT_EQ(avif[QStringLiteral("ImageWidth")].toInt(), 32);
    EXPECT_EQ(avif[QStringLiteral("ImageHeight")].toInt(), 64);
    EXPECT_EQ(avif[QStringLiteral("Orientation")].toInt(), 1);
}

TEST_F(ResizeIntoJpegTest, ARawOrHeifPhotoIsNeverReplacedByAJpeg) {
    addRawAndHeif();

    // In place the resize is refused: the photos are renamed as asked, their bytes stay.
    run(resizeOptions(RenameMode::InPlace, {}));

    EXPECT_EQ(entriesOf(mFolder),
              (QStringList{QStringLiteral("Urlaub_001.nef"), QStringLiteral("Urlaub_002.heic"),
                           QStringLiteral("Urlaub_003.avif")}));
    EXPECT_EQ(readAll(mFolder + QStringLiteral("Urlaub_001.nef")), mRaw);
    EXPECT_EQ(readAll(mFolder + QStringLiteral("Urlaub_002.heic")), mHeic);
    EXPECT_EQ(readAll(mFolder + QStringLiteral("Urlaub_003.avif")), mAvif);
    const QStringList lines = rowLines();
    EXPECT_TRUE(lines.contains(RenameText::NotReplacedByJpeg.arg(mFolder + QStringLiteral("Urlaub_001.nef"))))
        << str(lines);
    EXPECT_TRUE(mRunner.LastResult().AnyFailed()) << "the refused step makes the job a failure";

    // Moved into a folder where the JPEG's name is taken: that file stays, the photo arrives whole.
    const QString target = mTemp.path() + QStringLiteral("/Ziel");
    ASSERT_TRUE(QDir().mkpath(target));
    writeAll(target + QStringLiteral("/Urlaub_001.jpg"), "schon da");
    mRows.MarkAll();
    run(resizeOptions(RenameMode::MoveTo, target));

    EXPECT_EQ(readAll(target + QStringLiteral("/Urlaub_001.jpg")), QByteArray("schon da"));
    EXPECT_EQ(readAll(target + QStringLiteral("/Urlaub_001.nef")), mRaw);
    EXPECT_TRUE(rowLines().contains(QStringLiteral("Datei: ") + target + QStringLiteral("/Urlaub_001.nef") +
                                    QStringLiteral(" konnte nicht verkleinert werden !")))
        << str(rowLines());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Urlaub_002.jpg"))) << "the other rows go on";
}

} // namespace
