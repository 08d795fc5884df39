// SPDX-License-Identifier: MIT
// Changing the resolution of real photos, checked with the metadata reader and another program (vips).
#include "lumora/jobs/ResizeImage.h"

#include "lumora/jobs/tests/RenameTestSupport.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"

namespace {

// Fixture that gives each test its own temporary folder; sizes are read back with vips, an outside
// program, so the checks do not rest on the project's own reader, and `box` builds a box through
// the same options path the rename job uses.
class ResizeImageTest : public ::testing::Test {
protected:
    // Every path below lies in this folder, so without it the test stops before touching any file.
    void SetUp() override { ASSERT_TRUE(mTemp.isValid()); }

    // Copies the test photo's bytes under `name`; the default "bild.jpg" is the one entry the
    // metadata test expects to remain in the folder.
    QString copyOf(const QString& photo, const QString& name = QStringLiteral("bild.jpg")) {
        const QString path = mTemp.filePath(name);
        writeAll(path, readAll(testPhoto(photo)));
        return path;
    }

    /// A made picture of `size` pixels, with the metadata of a real photo when one is named.
    QString madeOf(const QSize& size, const QString& metadataOf, const QString& name) {
        const QString path = mTemp.filePath(name);
        // The picture is made in memory at exactly `size`, so a case can pick sides that no test
        // photo has.
        const TJpegImage picture(size.width(), size.height());
        // With no metadata source the encoded bytes are written as they are; otherwise the writer
        // puts the named photo's metadata into the file beside the made picture.
        if (metadataOf.isEmpty()) {
            const std::string bytes = picture.EncodedBytes();
            writeAll(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        } else {
            TimgData writer;
            EXPECT_TRUE(writer.WriteJpegWithMetadata(picture, path.toStdString(), true,
                                                     testPhoto(metadataOf).toStdString()));
        }
        return path;
    }

    /// Width x height as vips reads the file; with `asShown` turned as its orientation tag says.
    static QString sizeByVips(const QString& path, bool asShown = false) {
        int exitCode = -1;
        // The "[autorotate]" suffix is a vips load option that applies the orientation tag, giving
        // the size as a viewer shows it.
        const QString output = runTool(QStringLiteral("vipsheader"),
                                       {asShown ? path + QStringLiteral("[autorotate]") : path}, &exitCode);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        // vipsheader prints "path: WxH ...", so the text between the first and second space is the
        // size; a space inside the path would shift this field.
        return output.section(QLatin1Char(' '), 1, 1);
    }

    // Only `LongSide` reads `longSide`; the fixed choices ignore it, as the box test shows with 0.
    static TResizeBox box(TResizeChoice choice, int longSide = 1920) {
        RenameOptions options;
        options.ResizeTo = choice;
        options.ResizeLongSide = longSide;
        return ResizeBoxOf(options);
    }

    QTemporaryDir mTemp;
};

} // namespace

TEST_F(ResizeImageTest, EachSizeIsABoxThePictureFitsIntoWithItsProportions) {
    struct TCase {
        const char* name;
        const char* photo; ///< the real photo, or the metadata of the made picture
        QSize made;        ///< a made picture of this size; empty: the real photo
        TResizeBox box;
        const char* stored; ///< the pixels in the file
        const char* shown;  ///< as a viewer shows them
    };
    // Worked case "16:9": 1920x1080 into 1024x768 is limited by the width (1024/1920 < 768/1080),
    // so the height is 1080*1024/1920 = 576. For "portrait 2:3" the box is stood upright
    // (600x800), and 4368 high limits: 2912*800/4368 = 533.3, giving 533.
    const TCase cases[] = {
        {"landscape 4:3",
         "Reconyx_HC500_Hyperfire.jpg",
         {},
         box(TResizeChoice::Size800x600),
         "800x600",
         "800x600"},
        {"landscape 3:2",
         "exif-org/ricoh-rdc5300.jpg",
         {},
         box(TResizeChoice::Size640x480),
         "640x429",
         "640x429"},
        {"portrait 2:3",
         "Canon_40D.jpg",
         {2912, 4368},
         box(TResizeChoice::Size800x600),
         "533x800",
         "533x800"},
        {"16:9", "", {1920, 1080}, box(TResizeChoice::Size1024x768), "1024x576", "1024x576"},
        // Stored lying on its side, shown upright: the photo as shown fits the upright box.
        {"orientation 6",
         "orientation/portrait_6.jpg",
         {2000, 1500},
         box(TResizeChoice::Size800x600),
         "800x600",
         "600x800"},
        {"long side, portrait",
         "",
         {2912, 4368},
         box(TResizeChoice::LongSide, 1500),
         "1000x1500",
         "1000x1500"},
        {"long side, landscape",
         "Reconyx_HC500_Hyperfire.jpg",
         {},
         box(TResizeChoice::LongSide, 1000),
         "1000x750",
         "1000x750"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces become underscores so the file name cannot split the size field that `sizeByVips`
        // reads.
        const QString name =
            QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".jpg");
        // An empty `made` copies the real photo; otherwise a picture is made, carrying the photo's
        // metadata when `photo` names one and none when it is "".
        const QString path = c.made.isEmpty() ? copyOf(QString::fromLatin1(c.photo), name)
                                              : madeOf(c.made, QString::fromLatin1(c.photo), name);
        QString error;
        bool resized = false;
        ASSERT_TRUE(ResizeImage(NativePath(path), 90, c.box, &resized, &error)) << error.toStdString();
        EXPECT_TRUE(resized);
        // The stored and shown sizes differ only for the orientation 6 case, where the box is met
        // by the picture as shown.
        EXPECT_EQ(sizeByVips(path), QString::fromLatin1(c.stored));
        EXPECT_EQ(sizeByVips(path, true), QString::fromLatin1(c.shown));
    }
}

// Every case already fits its box, including one that meets it exactly and one that fits only once
// its orientation is applied.
TEST_F(ResizeImageTest, PicturesThatFitTheBoxAlreadyStayByteForByte) {
    struct TCase {
        const char* photo;
        TResizeBox box;
    };
    const TCase cases[] = {
        {"Fujifilm_FinePix_E500.jpg", box(TResizeChoice::Size1024x768)},     // 59 x 100
        {"exif-org/nikon-e950.jpg", box(TResizeChoice::Size800x600)},        // exactly 800 x 600
        {"orientation/portrait_6.jpg", box(TResizeChoice::Size640x480)},     // shown 450 x 600
        {"Reconyx_HC500_Hyperfire.jpg", box(TResizeChoice::LongSide, 2048)}, // 2048 x 1536
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.photo);
        const QString path = copyOf(QString::fromLatin1(c.photo));
        const QByteArray before = readAll(path);
        QString error;
        // Starts as true so the check below proves that `ResizeImage` sets it to false.
        bool resized = true;
        // Quality 50 would change the bytes if the file were encoded again, so the byte comparison
        // also shows that it was not.
        ASSERT_TRUE(ResizeImage(NativePath(path), 50, c.box, &resized, &error)) << error.toStdString();
        EXPECT_FALSE(resized);
        EXPECT_EQ(readAll(path), before) << "never enlarged, and not encoded again";
    }
}

TEST(ResizeBoxTest, SizeChoicesAndFittedSizes) {
    RenameOptions options;
    const auto boxOf = [&options](TResizeChoice choice, int longSide) {
        options.ResizeTo = choice;
        options.ResizeLongSide = longSide;
        return ResizeBoxOf(options);
    };
    EXPECT_EQ(boxOf(TResizeChoice::Size640x480, 0), (TResizeBox{640, 480}));
    EXPECT_EQ(boxOf(TResizeChoice::Size1024x768, 0), (TResizeBox{1024, 768}));
    EXPECT_EQ(boxOf(TResizeChoice::LongSide, 1500), (TResizeBox{1500, 1500}));
    // `LongSide` boxes are square and held between 100 and 10000: 5 becomes 100, 50000 becomes
    // 10000.
    EXPECT_EQ(boxOf(TResizeChoice::LongSide, 5), (TResizeBox{100, 100})) << "brought into its bounds";
    EXPECT_EQ(boxOf(TResizeChoice::LongSide, 50000), (TResizeBox{10000, 10000}));
    // A box that is not square is also given in its upright form; a square one has none.
    EXPECT_EQ(ResizeBoxText({800, 600}), QStringLiteral("800x600 (hochkant 600x800)"));
    EXPECT_EQ(ResizeBoxText({1500, 1500}), QStringLiteral("1500x1500"));

    struct TCase {
        QSize picture;
        TResizeBox box;
        QSize fitted;
    };
    // Worked case: 1000x999 into 800x600 gives 800/1000 = 0.8 against 600/999 = 0.6006, so the
    // height limits and the width is 1000*600/999 = 600.6, rounded to 601. The slivers would round
    // to 0 but keep one pixel.
    const TCase cases[] = {
        {{2000, 2000}, {800, 600}, {600, 600}},     // square: the short side of the box
        {{10000, 3}, {640, 480}, {640, 1}},         // a sliver keeps one pixel
        {{3, 10000}, {640, 480}, {1, 640}},         // and so does a standing one
        {{1000, 999}, {800, 600}, {601, 600}},      // nearly square: the height meets the box first
        {{60000, 40000}, {1024, 768}, {1024, 683}}, // no overflow on large sides
        {{801, 600}, {800, 600}, {800, 599}},       // one pixel too wide: rounded, not cut
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FittedSize(c.picture, c.box), c.fitted) << c.picture.width() << "x" << c.picture.height();
    }
}

// Camera make, model and date pass through unchanged, while the Exif size fields take the new
// 1024x768.
TEST_F(ResizeImageTest, MetadataStaysWithTheSizeFieldsPatched) {
    const QString path = copyOf(QStringLiteral("Reconyx_HC500_Hyperfire.jpg"));
    TimgData before;
    ASSERT_TRUE(before.ReadImageFile(path.toStdString()));
    ASSERT_TRUE(before.HasExif());

    QString error;
    // `nullptr` for the resized flag is accepted when the caller does not need it.
    ASSERT_TRUE(ResizeImage(NativePath(path), 90, box(TResizeChoice::Size1024x768), nullptr, &error))
        << error.toStdString();

    TimgData after;
    ASSERT_TRUE(after.ReadImageFile(path.toStdString()));
    ASSERT_TRUE(after.HasExif());
    EXPECT_EQ(after.Exif->CameraMake, before.Exif->CameraMake);
    EXPECT_EQ(after.Exif->CameraModel, before.Exif->CameraModel);
    EXPECT_EQ(after.Exif->DateTime, before.Exif->DateTime);
    EXPECT_EQ(after.Exif->TagValue("ExifImageWidth"), "1024");
    EXPECT_EQ(after.Exif->TagValue("ExifImageLength"), "768");
    // The folder listing shows that the file was replaced without leaving any temporary file
    // behind.
    EXPECT_EQ(entriesOf(mTemp.path()), QStringList{QStringLiteral("bild.jpg")}) << "no temporary file left";
}

TEST_F(ResizeImageTest, PictureWithoutMetadataIsWrittenAsPlainJpeg) {
    // 1280x960 is 4:3, so it fills the 640x480 box exactly.
    const QString path = madeOf({1280, 960}, QString(), QStringLiteral("plain.jpg"));

    QString error;
    ASSERT_TRUE(ResizeImage(NativePath(path), 50, box(TResizeChoice::Size640x480), nullptr, &error))
        << error.toStdString();
    EXPECT_EQ(sizeByVips(path), QStringLiteral("640x480"));
}

// Three kinds of failure: a photo cut off after its first 200000 bytes, a text file named .jpg,
// and a write that runs into a file size limit. None of them may change any bytes or leave files
// behind.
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
    EXPECT_FALSE(ResizeImage(NativePath(truncated), 90, box(TResizeChoice::Size1024x768), nullptr, &error));
    // The error names the file, so the protocol can say which photo failed.
    EXPECT_TRUE(error.contains(QStringLiteral("halb.jpg"))) << error.toStdString();
    EXPECT_FALSE(ResizeImage(NativePath(notJpeg), 90, box(TResizeChoice::Size1024x768), nullptr, &error));
    {
        // The limit lasts only for this block, so the reads below run without it.
        const TFileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.Active());
        EXPECT_FALSE(ResizeImage(NativePath(full), 90, box(TResizeChoice::Size1024x768), nullptr, &error));
    }

    EXPECT_EQ(readAll(truncated), half);
    EXPECT_EQ(readAll(notJpeg), QByteArray("kein Bild"));
    EXPECT_EQ(readAll(full), photo);
    // Only the three files remain: no temporary file survives any of the failed writes.
    EXPECT_EQ(entriesOf(mTemp.path()), (QStringList{QStringLiteral("halb.jpg"), QStringLiteral("text.jpg"),
                                                    QStringLiteral("voll.jpg")}));
}
