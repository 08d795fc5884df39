// SPDX-License-Identifier: MIT
// Changing the resolution of real photos, checked with the metadata reader and another program (vips).
#include "lumora/jobs/ResizeImage.h"

#include "lumora/jobs/tests/RenameTestSupport.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"

namespace {

class ResizeImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mTemp.isValid()); }

    QString copyOf(const QString& photo, const QString& name = QStringLiteral("bild.jpg")) {
        const QString path = mTemp.filePath(name);
        writeAll(path, readAll(testPhoto(photo)));
        return path;
    }

    /// Width x height as vips reads the file.
    static QString sizeByVips(const QString& path) {
        int exitCode = -1;
        const QString output = runTool(QStringLiteral("vipsheader"), {path}, &exitCode);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        return output.section(QLatin1Char(' '), 1, 1);
    }

    QTemporaryDir mTemp;
};

} // namespace

TEST_F(ResizeImageTest, EverySizeChoiceStretchesToExactlyThatSize) {
    struct TCase {
        const char* photo;
        TResizeChoice choice;
        const char* size;
    };
    const TCase cases[] = {
        {"Reconyx_HC500_Hyperfire.jpg", TResizeChoice::Size1024x768, "1024x768"},
        {"Reconyx_HC500_Hyperfire.jpg", TResizeChoice::Size800x600, "800x600"},
        {"exif-org/nikon-e950.jpg", TResizeChoice::Size640x480, "640x480"},
        {"Fujifilm_FinePix_E500.jpg", TResizeChoice::Size1024x768, "1024x768"}, // portrait, 59 x 100
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.photo);
        const QString path = copyOf(QString::fromLatin1(c.photo));
        QString error;
        ASSERT_TRUE(ResizeImage(NativePath(path), 90, c.choice, &error)) << error.toStdString();
        EXPECT_EQ(sizeByVips(path), QString::fromLatin1(c.size));
    }
}

TEST_F(ResizeImageTest, MetadataStaysWithTheSizeFieldsPatched) {
    const QString path = copyOf(QStringLiteral("Reconyx_HC500_Hyperfire.jpg"));
    TimgData before;
    ASSERT_TRUE(before.ReadImageFile(path.toStdString()));
    ASSERT_TRUE(before.HasExif());

    QString error;
    ASSERT_TRUE(ResizeImage(NativePath(path), 90, TResizeChoice::Size1024x768, &error))
        << error.toStdString();

    TimgData after;
    ASSERT_TRUE(after.ReadImageFile(path.toStdString()));
    ASSERT_TRUE(after.HasExif());
    EXPECT_EQ(after.Exif->CameraMake, before.Exif->CameraMake);
    EXPECT_EQ(after.Exif->CameraModel, before.Exif->CameraModel);
    EXPECT_EQ(after.Exif->DateTime, before.Exif->DateTime);
    EXPECT_EQ(after.Exif->TagValue("ExifImageWidth"), "1024");
    EXPECT_EQ(after.Exif->TagValue("ExifImageLength"), "768");
    EXPECT_EQ(entriesOf(mTemp.path()), QStringList{QStringLiteral("bild.jpg")}) << "no temporary file left";
}

TEST_F(ResizeImageTest, PictureWithoutMetadataIsWrittenAsPlainJpeg) {
    const QString path = mTemp.filePath(QStringLiteral("plain.jpg"));
    TJpegImage picture(64, 48);
    const std::string bytes = picture.EncodedBytes();
    writeAll(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));

    QString error;
    ASSERT_TRUE(ResizeImage(NativePath(path), 50, TResizeChoice::Size640x480, &error)) << error.toStdString();
    EXPECT_EQ(sizeByVips(path), QStringLiteral("640x480"));
}

TEST_F(ResizeImageTest, FailuresLeaveTheFileAsItWas) {
    const QString truncated =
        copyOf(QStringLiteral("Reconyx_HC500_Hyperfire.jpg"), QStringLiteral("halb.jpg"));
    const QByteArray half = readAll(truncated).left(200000);
    writeAll(truncated, half);
    const QString notJpeg = mTemp.filePath(QStringLiteral("text.jpg"));
    writeAll(notJpeg, "kein Bild");
    const QString full = copyOf(QStringLiteral("Reconyx_HC500_Hyperfire.jpg"), QStringLiteral("voll.jpg"));
    const QByteArray photo = readAll(full);

    QString error;
    EXPECT_FALSE(ResizeImage(NativePath(truncated), 90, TResizeChoice::Size1024x768, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("halb.jpg"))) << error.toStdString();
    EXPECT_FALSE(ResizeImage(NativePath(notJpeg), 90, TResizeChoice::Size1024x768, &error));
    {
        const TFileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.Active());
        EXPECT_FALSE(ResizeImage(NativePath(full), 90, TResizeChoice::Size1024x768, &error));
    }

    EXPECT_EQ(readAll(truncated), half);
    EXPECT_EQ(readAll(notJpeg), QByteArray("kein Bild"));
    EXPECT_EQ(readAll(full), photo);
    EXPECT_EQ(entriesOf(mTemp.path()), (QStringList{QStringLiteral("halb.jpg"), QStringLiteral("text.jpg"),
                                                    QStringLiteral("voll.jpg")}));
}
