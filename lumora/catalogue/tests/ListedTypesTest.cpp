// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/metadata/tests/ContainerBuilder.h"
#include "support/NativePath.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using containertest::TiffRaw;
using containertest::TRawLayout;

const fs::path photos = LUMORA_TESTDATA_DIR "/photos";
const fs::path metadataSamples = LUMORA_METADATA_TESTDATA;

// One list row reduced to the five texts the tests compare; the defaulted equality lets EXPECT_EQ
// compare whole vectors of rows field by field.
struct TShownRow {
    std::string Caption;
    std::string Type;
    std::string Resolution;
    std::string Model;
    std::string Companion; ///< file name of the companion, empty for none

    bool operator==(const TShownRow&) const = default;
};

// Lives in the same unnamed namespace as TShownRow, so gtest finds it by argument-dependent lookup
// and a failing comparison prints rows as pipe-separated texts instead of raw bytes.
void PrintTo(const TShownRow& row, std::ostream* out) {
    *out << row.Caption << " | " << row.Type << " | " << row.Resolution << " | " << row.Model << " | "
         << row.Companion;
}

// Takes the rows in the model's current order, so callers that care about order sort first; the
// companion is cut down to its file name so rows compare the same wherever the temporary folder
// lies.
std::vector<TShownRow> shownRows(const TImageListModel& model) {
    std::vector<TShownRow> rows;
    for (int i = 0; i < model.Count(); ++i) {
        const TImageRow& row = model.Row(i);
        rows.push_back({row.Caption.toStdString(), row.Cells[CellType].toStdString(),
                        row.Cells[CellResolution].toStdString(), row.Cells[CellModel].toStdString(),
                        row.CompanionPath().filename().string()});
    }
    return rows;
}

/// A folder with a photo of every family: a RAW+JPEG pair, a raw file alone, a damaged raw file, a HEIC
/// photo, a TIFF picture and a sidecar.
class ListedTypes : public testing::Test {
protected:
    // a.jpg and a.NEF share a stem and so can form a pair, b.cr2 is a raw file with no JPEG beside
    // it, and a.xmp shares the JPEG's stem but must never become a row.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mFolder = NativePath(mDir.path());
        fs::copy_file(photos / "Canon_40D.jpg", mFolder / "a.jpg");
        write("a.NEF", TiffRaw({}).Bytes);
        TRawLayout canon;
        canon.Make = "Canon";
        canon.Model = "Canon EOS R5";
        canon.SensorWidth = 8192;
        canon.SensorHeight = 5464;
        canon.ExifWidth = 8192;
        canon.ExifHeight = 5464;
        canon.CanonSlices = true;
        // The length argument keeps the embedded zero bytes, which a conversion from a plain
        // literal would cut off.
        canon.AfterHeader = std::string("CR\x02\0\0\0\0\0", 8);
        write("b.cr2", TiffRaw(canon).Bytes);
        // The literal reaches write through const char*, so the file ends at the first zero byte;
        // it only has to start like a TIFF and fail to read as a raw file.
        write("broken.dng", "II*\0 not really a raw file");
        fs::copy_file(metadataSamples / "Canon_DIGITAL_IXUS_400.heic", mFolder / "c.heic");
        fs::copy_file(photos / "tiff" / "Arbitro.tiff", mFolder / "d.tiff");
        write("a.xmp", "<x:xmpmeta/>");
    }

    void write(const char* name, const std::string& bytes) {
        std::ofstream(mFolder / name, std::ios::binary) << bytes;
    }

    // A fresh model for each call keeps the cases apart; abort stays false so the whole folder is
    // read, and sorting on column 0 gives a fixed row order to compare against.
    std::vector<TShownRow> readIn(const TListedTypes& types) {
        TImageListModel model;
        std::atomic<bool> abort = false;
        TReadInObserver quiet;
        TReadInPacing pacing;
        pacing.Types = types;
        AddFolderImages(model, mFolder, abort, quiet, pacing);
        model.sort(0, Qt::AscendingOrder);
        return shownRows(model);
    }

    QTemporaryDir mDir;
    fs::path mFolder;
};

TEST_F(ListedTypes, ByDefaultOnlyJpegFilesAreListedAsAlways) {
    // Default types list only JPEG files, and a.NEF is then not taken as a companion either, so
    // the row's companion stays empty.
    EXPECT_EQ(readIn({}), (std::vector<TShownRow>{{"a.jpg", "JPEG-Datei", "68x100", "Canon EOS 40D", ""}}));
}

TEST_F(ListedTypes, EachChosenFamilyIsListedWithItsTypeAndFullSize) {
    const TShownRow jpegAlone{"a.jpg", "JPEG-Datei", "68x100", "Canon EOS 40D", ""};
    // Once raw files are listed, a.jpg takes a.NEF as its companion and is typed JPEG+RAW; a.NEF
    // then gets no row of its own.
    const TShownRow pair{"a.jpg", "JPEG+RAW", "68x100", "Canon EOS 40D", "a.NEF"};
    // The layout gives width 8192 and height 5464, shown height first as 5464x8192; the type names
    // the raw format in brackets.
    const TShownRow canonRaw{"b.cr2", "RAW-Datei (CR2)", "5464x8192", "Canon EOS R5", ""};
    // A file that cannot be read is still listed, with "-" in the cells it could not fill.
    const TShownRow broken{"broken.dng", "RAW-Datei", "-", "-", ""};
    // Sizes as exiftool gives them (height first, as the list shows every size); the TIFF picture has
    // Exif data without a camera.
    const TShownRow heic{"c.heic", "HEIC-Datei", "38x50", "Canon DIGITAL IXUS 400", ""};
    // The model cell is empty, not "-", because the file does have Exif data, only without a
    // camera.
    const TShownRow tiff{"d.tiff", "TIFF-Datei", "38x174", "", ""};
    struct Case {
        const char* types;
        std::vector<TShownRow> rows;
    };
    // Asking only for "heic" or "tiff" still lists the JPEG alone, so JPEG is always listed; the
    // rows come in caption order from the sort in readIn.
    const Case cases[] = {
        {"jpeg,raw", {pair, canonRaw, broken}},
        {"heic", {jpegAlone, heic}},
        {"tiff", {jpegAlone, tiff}},
        {"jpeg,raw,heic,tiff", {pair, canonRaw, broken, heic, tiff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        // Each case text is taken to parse; the result is dereferenced without a check.
        EXPECT_EQ(readIn(*TListedTypes::Parse(c.types)), c.rows);
    }
}

TEST_F(ListedTypes, AFileAddedAloneFollowsTheTypesAndFindsItsRawCompanion) {
    TImageListModel model;
    // Without a types argument the default applies, so the raw file is refused and nothing is
    // added.
    EXPECT_FALSE(AddImageFile(model, mFolder / "b.cr2")) << "raw files are not listed by default";
    // A sidecar is refused even when every type is listed.
    EXPECT_FALSE(AddImageFile(model, mFolder / "a.xmp", *TListedTypes::Parse("jpeg,raw,heic,tiff")));
    ASSERT_TRUE(AddImageFile(model, mFolder / "a.jpg"));
    EXPECT_TRUE(model.Row(0).Companion.IsEmpty()) << "without raw files listed a JPEG stands alone";
    const TListedTypes raw = *TListedTypes::Parse("raw");
    // The same JPEG is added a second time and gets a second row, now with the raw companion found
    // beside it.
    ASSERT_TRUE(AddImageFile(model, mFolder / "a.jpg", raw));
    ASSERT_TRUE(AddImageFile(model, mFolder / "b.cr2", raw));
    // No sort here: rows stand in the order they were added.
    EXPECT_EQ(shownRows(model),
              (std::vector<TShownRow>{{"a.jpg", "JPEG-Datei", "68x100", "Canon EOS 40D", ""},
                                      {"a.jpg", "JPEG+RAW", "68x100", "Canon EOS 40D", "a.NEF"},
                                      {"b.cr2", "RAW-Datei (CR2)", "5464x8192", "Canon EOS R5", ""}}));
}

TEST(ListedTypesFilter, TheOpenDialogOffersTheListedExtensions) {
    // With only JPEG listed the filter carries the single-type label; adding families switches to
    // a general label and appends their extensions in family order.
    EXPECT_EQ(ImageOpenFilter(), QStringLiteral("JPEG-Grafikdatei (*.jpg *.jpeg *.jpe)"));
    EXPECT_EQ(ImageOpenFilter(*TListedTypes::Parse("heic,tiff")),
              QStringLiteral("Fotos (*.jpg *.jpeg *.jpe *.heic *.heif *.hif *.avif *.tif *.tiff)"));
}

} // namespace
