// SPDX-License-Identifier: MIT
// Raw, HEIF and CR3 files: format by content, the list's cells, the embedded preview, and how little of
// a large file the reader takes.
#include "lumora/metadata/EmbeddedPreview.h"
#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/RandomSource.h"
#include "lumora/metadata/tests/ContainerBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace containertest;
namespace fs = std::filesystem;
using TCells = std::vector<std::string>;

// Test fixture: every test gets its own empty temporary folder, which TearDown deletes together
// with all files that write put there.
class ContainerReaderTest : public ::testing::Test {
protected:
    // FreshTempDir appends random digits to the stem, so test runs at the same time never share a
    // folder.
    void SetUp() override { mDir = exiftest::FreshTempDir("lumora-containers"); }
    void TearDown() override { fs::remove_all(mDir); }

    // The temporary ofstream is destroyed at the end of its statement, which closes and flushes
    // it, so the file is complete before its path is returned. Writing the same name again
    // replaces the file; the HEIF and broken-container loops depend on that.
    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path path = mDir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path mDir;
};

// Returns the display text of the first tag in group 1 with the given name; the tests use it for
// maker-note values. It returns "(none)" when no such tag exists, so a failed expectation prints a
// readable value.
std::string makerValue(const TImageInfo& exif, std::string_view name) {
    for (std::size_t i = 0; i < exif.Tags.size(); ++i) {
        if (exif.Tags.GroupAt(i) == 1 && exif.Tags.NameAt(i) == name) {
            return exif.Tags.DisplayAt(i);
        }
    }
    return "(none)";
}

// Builds each layout with TiffRaw and sometimes writes it under a name whose extension does not
// match its content. It then checks the detected format, its type text, the list cells and the
// embedded preview.
TEST_F(ContainerReaderTest, TiffBasedRawFamilies) {
    // Returns a copy of the layout whose 4-byte magic replaces the byte-order mark and 42. It also
    // replaces the bytes between header and directories; the ORF case clears them.
    const auto withMagic = [](TRawLayout layout, std::string magic, std::string afterHeader) {
        layout.Magic = std::move(magic);
        layout.AfterHeader = std::move(afterHeader);
        return layout;
    };
    TRawLayout canon;
    canon.Make = "Canon";
    canon.Model = "Canon EOS R5";
    // The length 8 is given explicitly because the text holds NUL bytes; a plain literal would end
    // at the first '\0'.
    canon.AfterHeader = std::string("CR\2\0\0\0\0\0", 8);
    // The Exif size 8192 x 5464 is the one the list shows, as "5464x8192" (height first).
    canon.ExifWidth = 8192;
    canon.ExifHeight = 5464;
    canon.RawCompression = 6;
    canon.CanonSlices = true;
    canon.Cfa = false;
    // The note is built twice. CanonNote(0) only serves NotePosition to find where the note lands
    // in this layout. The note is then rebuilt with that position, so its value offsets, which
    // count from the TIFF header, point at its own values.
    canon.MakerNote = CanonNote(NotePosition(canon, CanonNote(0)));

    TRawLayout sony;
    sony.Make = "SONY";
    sony.Model = "ILCE-7M4";
    sony.RawCompression = 32767;
    TRawLayout dng;
    dng.Make = "Leica Camera AG";
    dng.Model = "LEICA Q2";
    // For a DNG the crop size wins over the sensor size: 8368 x 5584 is expected as "5584x8368",
    // not 8392 x 5624.
    dng.Dng = true;
    dng.RawCompression = 7;
    dng.SensorWidth = 8392;
    dng.SensorHeight = 5624;
    dng.CropWidth = 8368;
    dng.CropHeight = 5584;
    TRawLayout olympus;
    olympus.Make = "OLYMPUS CORPORATION";
    olympus.Model = "E-M1MarkIII";
    olympus.RawCompression = 1;
    // Without an Exif or crop size, the sensor size 5240 x 3912 gives the cell "3912x5240".
    olympus.SensorWidth = 5240;
    olympus.SensorHeight = 3912;
    // The maker note carries a 5000-byte JPEG filled with 'o'. It is larger than IFD0's preview,
    // so it is expected to be chosen as the preview.
    olympus.MakerNote = OlympusNote(FakeJpeg(5000, 'o'));
    TRawLayout pentax;
    pentax.Make = "RICOH IMAGING COMPANY, LTD.";
    pentax.Model = "PENTAX K-3 Mark III";
    pentax.RawCompression = 65535;
    TRawLayout samsung;
    samsung.Make = "SAMSUNG";
    samsung.Model = "NX1";
    samsung.RawCompression = 32769;
    // Same bytes as the Sony layout but an unlisted maker, so the format falls back to the generic
    // Raw.
    TRawLayout other = sony;
    other.Make = "Hasselblad";
    other.Model = "X2D";
    // Without CFA sensor data the file is expected to be a plain TIFF with no embedded preview.
    TRawLayout scan;
    scan.Make = "NIKON";
    scan.Model = "LS-50";
    scan.Cfa = false;
    scan.RawCompression = 1;

    struct TCase {
        const char* Name;
        TRawLayout Layout;
        const char* FileName;
        TImageFormat Format;
        std::string_view TypeText;
        std::string Resolution;
        bool HasPreview;
    };
    // A default TRawLayout reads as a Nikon NEF of 6048 x 4032. "c.NRW" shows that an upper-case
    // extension still selects NRW. "d.tif" shows that the content decides over a .tif extension.
    const std::vector<TCase> cases = {
        {"CR2: signature, Exif size, raw slices left out", canon, "a.cr2", TImageFormat::Cr2,
         "RAW-Datei (CR2)", "5464x8192", true},
        {"NEF: Nikon with sensor data", TRawLayout{}, "b.nef", TImageFormat::Nef, "RAW-Datei (NEF)",
         "4032x6048", true},
        {"NRW by its extension", TRawLayout{}, "c.NRW", TImageFormat::Nrw, "RAW-Datei (NRW)", "4032x6048",
         true},
        {"content over extension", TRawLayout{}, "d.tif", TImageFormat::Nef, "RAW-Datei (NEF)", "4032x6048",
         true},
        {"ARW", sony, "e.arw", TImageFormat::Arw, "RAW-Datei (ARW)", "4032x6048", true},
        {"SR2 by its extension", sony, "f.sr2", TImageFormat::Sr2, "RAW-Datei (SR2)", "4032x6048", true},
        {"DNG: version tag, crop size", dng, "g.dng", TImageFormat::Dng, "RAW-Datei (DNG)", "5584x8368",
         true},
        {"ORF: own magic", withMagic(olympus, "IIRO", ""), "h.orf", TImageFormat::Orf, "RAW-Datei (ORF)",
         "3912x5240", true},
        {"PEF", pentax, "i.pef", TImageFormat::Pef, "RAW-Datei (PEF)", "4032x6048", true},
        {"SRW", samsung, "j.srw", TImageFormat::Srw, "RAW-Datei (SRW)", "4032x6048", true},
        {"other maker", other, "k.3fr", TImageFormat::Raw, "RAW-Datei", "4032x6048", true},
        {"no sensor data: a TIFF", scan, "l.tif", TImageFormat::Tiff, "TIFF-Datei", "4032x6048", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // TiffRaw returns the file bytes together with the offset and length of the preview it
        // placed, which the default branch compares against.
        const TRawFile raw = TiffRaw(c.Layout);
        const std::string path = write(c.FileName, raw.Bytes);
        TimgData image;
        ASSERT_TRUE(image.ReadImageFile(path));
        EXPECT_EQ(image.ErrorText, "<none>");
        EXPECT_EQ(image.Container.Format, c.Format);
        EXPECT_EQ(FormatTypeName(image.Container.Format), c.TypeText);
        // Cell order: resolution as height x width, date as dd.mm.yyyy, time with a leading space,
        // model, make.
        EXPECT_EQ(ImageListCells(image),
                  (TCells{c.Resolution, "06.05.2024", " 10:11:12", c.Layout.Model, c.Layout.Make}));
        // The preview search takes only the path, so it runs apart from what ReadImageFile found.
        const std::optional<TByteRange> preview = FindEmbeddedPreview(path);
        if (!c.HasPreview) {
            EXPECT_FALSE(preview.has_value());
            continue;
        }
        ASSERT_TRUE(preview.has_value());
        // The expected range begins 4 bytes before the first run of eight 'o' and spans 5000
        // bytes, which covers the whole JPEG handed to OlympusNote.
        if (c.Layout.Make.starts_with("OLYMPUS")) {
            // The maker note's preview is larger than IFD0's.
            EXPECT_EQ(*preview,
                      (TByteRange{static_cast<std::int64_t>(raw.Bytes.find(std::string(8, 'o'))) - 4, 5000}));
            // Display texts of text values come wrapped in double quotes.
            EXPECT_EQ(makerValue(*image.Exif, "Firmware"), "\"OM-1fw1\"");
        } else {
            EXPECT_EQ(*preview, (TByteRange{raw.PreviewOffset, raw.PreviewLength}));
        }
    }
    // The CR2 layout is read once more outside the loop to check that the Canon maker note's
    // ImageType resolves through the offsets fixed by NotePosition.
    TimgData cr2;
    ASSERT_TRUE(cr2.ReadImageFile(write("m.cr2", TiffRaw(canon).Bytes)));
    EXPECT_EQ(makerValue(*cr2.Exif, "ImageType"), "\"Canon EOS R5\"");
}

TEST_F(ContainerReaderTest, Rw2TakesItsExifFromTheEmbeddedJpeg) {
    const TTiffBuilder b(false);
    // The embedded JPEG's Exif segment (APP1, 0xE1) carries the date, model and make, plus a 1920
    // x 1280 size that the list ignores.
    const std::string embedded = exiftest::Jpeg(
        {{0xE1,
          exiftest::ExifPayload(CameraTiff("Panasonic", "DC-S5M2", "2023:02:03 04:05:06", 1920, 1280))}});
    // Sensor 6024 x 4020 with borders: top 8, left 12, bottom 4008, right 6012.
    TDir ifd0{{b.Short(0x0002, {6024}), b.Short(0x0003, {4020}), b.Short(0x0004, {8}), b.Short(0x0005, {12}),
               b.Short(0x0006, {4008}), b.Short(0x0007, {6012}),
               TTiffBuilder::Raw(0x002E, 7, static_cast<std::uint32_t>(embedded.size()), embedded),
               TTiffBuilder::Ascii(0x010F, std::string("Panasonic\0", 10))}};
    // The "IIU\0" magic and 16 zero bytes after the header put IFD0 at offset 24, and 5000 bytes
    // of sensor data follow the directories. IFD0 holds the borders, the embedded JPEG as
    // undefined bytes under tag 0x002E, and the make.
    const std::string bytes =
        b.Build({ifd0}, -1, SensorData(5000), std::string("IIU\0", 4), std::string(16, '\0'));
    const std::string path = write("a.rw2", bytes);
    TimgData image;
    ASSERT_TRUE(image.ReadImageFile(path));
    EXPECT_EQ(image.Container.Format, TImageFormat::Rw2);
    // The size comes from the borders: 4008 - 8 = 4000 rows and 6012 - 12 = 6000 columns, giving
    // "4000x6000".
    EXPECT_EQ(ImageListCells(image),
              (TCells{"4000x6000", "03.02.2023", " 04:05:06", "DC-S5M2", "Panasonic"}));
    // The preview is exactly the embedded JPEG, found by searching the file bytes for it.
    EXPECT_EQ(FindEmbeddedPreview(path), (TByteRange{static_cast<std::int64_t>(bytes.find(embedded)),
                                                     static_cast<std::int64_t>(embedded.size())}));
}

TEST_F(ContainerReaderTest, RafReadsTheJpegItsHeaderNames) {
    const std::string jpeg = exiftest::Jpeg(
        {{0xE1, exiftest::ExifPayload(CameraTiff("FUJIFILM", "X-T5", "2024:11:12 13:14:15", 1920, 1280))}});
    // Full size 7872 x 5196 (height first); cropped 7728 x 5152.
    const std::string bytes = Raf("X-T5", jpeg,
                                  {{0x0100, Bytes(5196, 2, true) + Bytes(7872, 2, true)},
                                   {0x0130, std::string(3, 'x')},
                                   {0x0111, Bytes(5152, 2, true) + Bytes(7728, 2, true)}});
    const std::string path = write("a.raf", bytes);
    TimgData image;
    ASSERT_TRUE(image.ReadImageFile(path));
    EXPECT_EQ(image.Container.Format, TImageFormat::Raf);
    EXPECT_EQ(FormatTypeName(image.Container.Format), "RAW-Datei (RAF)");
    // The cell takes the cropped pair from 0x0111, read big-endian as height then width, over the
    // full pair in 0x0100. The 3-byte 0x0130 entry sits between them.
    EXPECT_EQ(ImageListCells(image), (TCells{"5152x7728", "12.11.2024", " 13:14:15", "X-T5", "FUJIFILM"}));
    // In what Raf builds, the JPEG is expected to start at byte 160 and run its full length.
    EXPECT_EQ(FindEmbeddedPreview(path), (TByteRange{160, static_cast<std::int64_t>(jpeg.size())}));

    // Without a raw directory the full size comes from nowhere: the Exif tags of the JPEG are shown.
    TimgData bare;
    ASSERT_TRUE(bare.ReadImageFile(write("b.raf", Raf("X-T5", jpeg, {}))));
    // The JPEG's Exif size 1920 x 1280 is shown height first as "1280x1920".
    EXPECT_EQ(ImageListCells(bare).front(), "1280x1920");
}

// CMT1 holds IFD0 (6000 x 4000, make, model). CMT2 holds the Exif directory with the capture time
// under 0x9003 and the pixel size 5472 x 3648 under 0xA002/0xA003. CMT4 holds a directory with tag
// 1.
TEST_F(ContainerReaderTest, Cr3ReadsItsMetadataBoxes) {
    const TTiffBuilder b(false);
    const std::string cmt1 =
        b.Build({TDir{{b.Long(0x0100, {6000}), b.Long(0x0101, {4000}),
                       TTiffBuilder::Ascii(0x010F, std::string("Canon\0", 6)),
                       TTiffBuilder::Ascii(0x0110, std::string("Canon EOS R6\0", 13))}}});
    const std::string cmt2 =
        b.Build({TDir{{TTiffBuilder::Ascii(0x9003, std::string("2022:03:04 05:06:07\0", 20)),
                       b.Long(0xA002, {5472}), b.Long(0xA003, {3648})}}});
    // The maker directory: ImageType, its value behind the directory (offsets from CMT3's header).
    const std::string cmt3 = "II" + Bytes(42, 2, false) + Bytes(8, 4, false) + Bytes(1, 2, false) +
                             Bytes(0x0006, 2, false) + Bytes(2, 2, false) + Bytes(13, 4, false) +
                             Bytes(26, 4, false) + Bytes(0, 4, false) + std::string("Canon EOS R6\0", 13);
    const std::string cmt4 = b.Build({TDir{{TTiffBuilder::Ascii(0x0001, std::string("N\0", 2))}}});
    // The two JPEGs differ in size (700 and 2500 bytes) so the preview check can tell which one
    // was chosen.
    const std::string thumb = FakeJpeg(700, 't');
    const std::string preview = FakeJpeg(2500, 'p');
    const std::string bytes = Cr3({cmt1, cmt2, cmt3, cmt4}, thumb, preview);
    const std::string path = write("a.cr3", bytes);
    TimgData image;
    ASSERT_TRUE(image.ReadImageFile(path));
    EXPECT_EQ(image.ErrorText, "<none>");
    EXPECT_EQ(image.Container.Format, TImageFormat::Cr3);
    EXPECT_EQ(FormatTypeName(image.Container.Format), "RAW-Datei (CR3)");
    // The Exif pixel size from CMT2 wins over IFD0's 6000 x 4000: 5472 x 3648 gives "3648x5472".
    EXPECT_EQ(ImageListCells(image),
              (TCells{"3648x5472", "04.03.2022", " 05:06:07", "Canon EOS R6", "Canon"}));
    // ImageType resolves through offset 26 in CMT3: 8 header bytes + 2 for the count + 12 for the
    // entry + 4 for the next offset = 26, where the 13-byte text begins.
    EXPECT_EQ(makerValue(*image.Exif, "ImageType"), "\"Canon EOS R6\"");
    // Tag 1 of CMT4 is expected to surface as GPSLatitudeRef.
    EXPECT_EQ(image.Exif->TagValue("GPSLatitudeRef"), "N");
    // PRVW's JPEG is larger than THMB's.
    const auto previewAt = static_cast<std::int64_t>(bytes.find(preview));
    EXPECT_EQ(FindEmbeddedPreview(path), (TByteRange{previewAt, static_cast<std::int64_t>(preview.size())}));

    // Without an Exif size the size of IFD0 (CMT1) is the picture's.
    TimgData noExifSize;
    const std::string cmt2Bare =
        b.Build({TDir{{TTiffBuilder::Ascii(0x9003, std::string("2022:03:04 05:06:07\0", 20))}}});
    // Empty CMT3 and CMT4 boxes do not stop the read.
    ASSERT_TRUE(noExifSize.ReadImageFile(write("b.cr3", Cr3({cmt1, cmt2Bare, "", ""}, thumb, preview))));
    EXPECT_EQ(ImageListCells(noExifSize).front(), "4000x6000");
}

TEST_F(ContainerReaderTest, HeifFamilyAndTheExifItem) {
    const std::string tiff = CameraTiff("Apple", "iPhone 15 Pro", "2024:09:10 11:12:13", 4032, 3024, true);
    struct TCase {
        const char* Name;
        THeifLayout Layout;
        TImageFormat Format;
    };
    // Each layout names a major brand and compatible brands and carries the same Exif item, so
    // only the container details differ between cases.
    const auto layout = [&tiff](std::string major, std::vector<std::string> compatible) {
        THeifLayout s;
        s.Major = std::move(major);
        s.Compatible = std::move(compatible);
        s.Exif = ExifItem(tiff);
        return s;
    };
    // Each variant changes one way the Exif bytes are stored: in an idat box, with iloc version 0,
    // split into two extents at byte 37, or without a prefix before the TIFF header.
    THeifLayout idat = layout("heic", {"mif1"});
    idat.ExifInIdat = true;
    THeifLayout version0 = layout("heic", {"mif1"});
    version0.IlocVersion = 0;
    THeifLayout split = layout("heic", {"mif1"});
    split.SplitExifAt = 37;
    THeifLayout noPrefix = layout("heic", {"mif1"});
    noPrefix.Exif = ExifItem(tiff, false);
    // Brand rules shown here: heic, or mif1 with heic compatible, gives Heic; avif, or mif1 with
    // avif, gives Avif; mif1 alone gives Heif.
    const std::vector<TCase> cases = {
        {"heic", layout("heic", {"mif1", "heic"}), TImageFormat::Heic},
        {"mif1 with heic", layout("mif1", {"mif1", "heic"}), TImageFormat::Heic},
        {"avif", layout("avif", {"mif1", "avif", "miaf"}), TImageFormat::Avif},
        {"mif1 with avif", layout("mif1", {"avif"}), TImageFormat::Avif},
        {"mif1 alone", layout("mif1", {"mif1"}), TImageFormat::Heif},
        {"Exif in idat", idat, TImageFormat::Heic},
        {"iloc version 0", version0, TImageFormat::Heic},
        {"Exif in two extents", split, TImageFormat::Heic},
        {"TIFF right behind the offset", noPrefix, TImageFormat::Heic},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TimgData image;
        ASSERT_TRUE(image.ReadImageFile(write("a.heic", Heif(c.Layout))));
        EXPECT_EQ(image.ErrorText, "<none>");
        EXPECT_EQ(image.Container.Format, c.Format);
        // The primary item is expected to be item 1, and its ispe gives the size.
        EXPECT_EQ(image.Container.PrimaryItem, 1u);
        // The primary item's ispe, not the thumbnail's.
        EXPECT_EQ(ImageListCells(image),
                  (TCells{"3024x4032", "10.09.2024", " 11:12:13", "iPhone 15 Pro", "Apple"}));
        // No case yields an embedded preview for the HEIF family. The file is rewritten under the
        // same name with identical bytes.
        EXPECT_FALSE(FindEmbeddedPreview(write("a.heic", Heif(c.Layout))).has_value());
    }
    EXPECT_EQ(FormatTypeName(TImageFormat::Heic), "HEIC-Datei");
    EXPECT_EQ(FormatTypeName(TImageFormat::Avif), "AVIF-Datei");

    // A video shares the box layout but names other brands: not read.
    TimgData video;
    // The major brand mp42 rejects the file even though heic is listed as compatible. The format
    // stays Unknown.
    EXPECT_FALSE(video.ReadImageFile(write("b.heic", Heif(layout("mp42", {"isom", "heic"})))));
    EXPECT_EQ(video.Container.Format, TImageFormat::Unknown);
    // Without an Exif item the format and size are still known; there is no metadata to show.
    TimgData noExif;
    // The default layout has no Exif item. ReadImageFile fails with "Not an EXIF file", yet the
    // container's format and width are already filled in.
    EXPECT_FALSE(noExif.ReadImageFile(write("c.heic", Heif(THeifLayout{}))));
    EXPECT_EQ(noExif.ErrorText, "Not an EXIF file");
    EXPECT_EQ(noExif.Container.Format, TImageFormat::Heic);
    EXPECT_EQ(noExif.Container.Width, 4032);
}

TEST(ContainerReaderRealFiles, HeifAndAvifFromRealEncoders) {
    // Expected values read with exiftool (its size is width x height; the cell shows height x width).
    struct TCase {
        const char* File;
        TImageFormat Format;
        TCells Cells;
        const char* MakerText; ///< a piece of the maker section
    };
    const std::vector<TCase> cases = {
        {"Canon_DIGITAL_IXUS_400.heic",
         TImageFormat::Heic,
         {"38x50", "27.08.2004", " 13:52:55", "Canon DIGITAL IXUS 400", "Canon"},
         "Macro mode = Normal"},
        {"Fujifilm_FinePix_E500.avif",
         TImageFormat::Avif,
         {"50x30", "17.08.2006", " 09:24:48", "FinePix E500", "FUJIFILM"},
         "Sharpness = Normal"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TimgData image;
        // The folder of real sample files comes from the build through the
        // LUMORA_METADATA_TESTDATA macro.
        ASSERT_TRUE(image.ReadImageFile(std::string(LUMORA_METADATA_TESTDATA) + "/" + c.File));
        EXPECT_EQ(image.Container.Format, c.Format);
        EXPECT_EQ(ImageListCells(image), c.Cells);
        // Only lines from Maker sections are joined, one per line. On failure the whole text is
        // printed, which shows what was found instead.
        std::string maker;
        for (const TMetadataSection& section : MetadataSections(image)) {
            for (const std::string& line : section.Lines) {
                maker += section.Kind == TSectionKind::Maker ? line + "\n" : "";
            }
        }
        EXPECT_NE(maker.find(c.MakerText), std::string::npos) << maker;
    }
}

TEST_F(ContainerReaderTest, BrokenContainersGiveNoMetadataAndReadNothingOutside) {
    THeifLayout heifLayout;
    heifLayout.Exif = ExifItem(CameraTiff("Apple", "iPhone", "2024:09:10 11:12:13"));
    const std::string heif = Heif(heifLayout);
    std::string exifOutside = heif;
    // The Exif extent's offset (the first 4 bytes behind "\0\0\0\1" of the single extent) far beyond the end.
    const std::size_t iloc = exifOutside.find("iloc");
    // In this layout the single extent's offset lies 20 bytes after the start of "iloc". It
    // becomes 0x7FFFFFF0, written big-endian, which still fits a signed 32-bit value but is far
    // beyond the file.
    exifOutside.replace(iloc + 4 + 4 + 2 + 2 + 2 + 2 + 2 + 2, 4, Bytes(0x7FFFFFF0, 4, true));
    std::string boxTooLong = heif;
    // A box's size is the 4 bytes before its type, so this declares "meta" as 0x7FFFFFFF bytes
    // long.
    boxTooLong.replace(boxTooLong.find("meta") - 4, 4, Bytes(0x7FFFFFFF, 4, true));
    std::string rafOutside = Raf("X", FakeJpeg(100), {});
    // The 4 bytes at 84 are the ones this case treats as the JPEG's place; 0xFFFFFF00 points past
    // the end.
    rafOutside.replace(84, 4, Bytes(0xFFFFFF00, 4, true));
    // Three bytes are too short for a TIFF header. THMB and PRVW stay intact, so a preview is
    // still expected.
    std::string cr3Truncated = Cr3({"II*", "", "", ""}, FakeJpeg(100), FakeJpeg(200));
    struct TCase {
        const char* Name;
        std::string Bytes;
        bool PreviewLeft; ///< the broken part is not the preview's
    };
    const std::vector<TCase> cases = {
        {"Exif extent outside the file", exifOutside, false},
        {"box longer than the file", boxTooLong, false},
        {"JPEG of a RAF outside the file", rafOutside, false},
        {"CMT1 without a TIFF header", cr3Truncated, true},
        {"TIFF header only", std::string("II*\0", 4), false},
        {"ftyp only", Ftyp("heic", {}), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TimgData image;
        // The result is ignored. All each case requires is that no camera model appears and that
        // the preview outcome matches PreviewLeft.
        image.ReadImageFile(write("x.bin", c.Bytes));
        EXPECT_TRUE(image.Exif == nullptr || image.Exif->CameraModel.empty());
        EXPECT_EQ(FindEmbeddedPreview(write("x.bin", c.Bytes)).has_value(), c.PreviewLeft);
    }
}

/// Reads path through a file source and tells how many bytes the reader took from the file.
std::int64_t bytesTaken(const std::string& path, const std::function<void(TRandomSource&)>& read) {
    // Constructing the source already counts HeadSize as fetched (see
    // FileSourceReadsAcrossItsHead), so a reader that stays within the head returns exactly
    // HeadSize.
    TReadOnlyFile file;
    EXPECT_TRUE(file.Open(path));
    TFileRandomSource source(file);
    read(source);
    return source.BytesFetched();
}

TEST_F(ContainerReaderTest, ALargeRawFileIsReadOnlyWhereItsMetadataLies) {
    // 6 MB: directories at the start, then 1 MB of previews, then the sensor data.
    TRawLayout layout;
    layout.PreviewBytes = 1024 * 1024;
    TRawFile raw = TiffRaw(layout);
    // 5 MB of sensor data go after the directories and the 1 MB preview, far beyond the head.
    raw.Bytes += SensorData(5 * 1024 * 1024);
    const std::string path = write("big.nef", raw.Bytes);
    TimgData image;
    const std::int64_t forMetadata = bytesTaken(
        path, [&image](TRandomSource& source) { ASSERT_TRUE(image.ReadImageSource(source, ".nef")); });
    EXPECT_EQ(image.Container.Format, TImageFormat::Nef);
    EXPECT_EQ(image.Exif->CameraModel, "Z 6");
    // Every metadata read came from the head fetched at construction; nothing more was fetched.
    EXPECT_EQ(forMetadata, TFileRandomSource::HeadSize);
    const std::int64_t forPreview = bytesTaken(path, [&raw](TRandomSource& source) {
        EXPECT_EQ(FindEmbeddedPreview(source, ".nef"), (TByteRange{raw.PreviewOffset, raw.PreviewLength}));
    });
    // Locating the preview takes fewer than 64 bytes beyond the head; its 1 MB is never read.
    EXPECT_LT(forPreview, TFileRandomSource::HeadSize + 64);

    // A TIFF whose directories and values follow 8 MB of pixel data is read there, not from its start;
    // a Canon maker note's offsets (counted from the TIFF header) still find their values.
    const std::string pixels(8 * 1024 * 1024, 'x');
    const TTiffBuilder b(false);
    // The 8 MB of pixels are passed as afterHeader, so every directory and value lies after them.
    // Dir 0 points to dir 1 through 0x8769, and dir 1 holds the 34-byte Canon maker note under
    // 0x927C.
    const auto build = [&](std::uint32_t noteAt) {
        return b.Build({TDir{{TTiffBuilder::Ascii(0x010F, std::string("Canon\0", 6)),
                              TTiffBuilder::Ascii(0x0110, std::string("Canon EOS 5D\0", 13)),
                              TTiffBuilder::Pointer(0x8769, 1)}},
                        TDir{{TTiffBuilder::Raw(0x927C, 7, 34, CanonNote(noteAt))}}},
                       -1, {}, {}, pixels);
    };
    // The first build with 0 finds where the note's first 8 bytes land. The note keeps its 34
    // bytes, so rebuilding with that offset moves nothing and its offsets now hit their values.
    const std::string tiff = build(static_cast<std::uint32_t>(build(0).find(CanonNote(0).substr(0, 8))));
    const std::string tiffPath = write("scan.tif", tiff);
    TimgData scan;
    const std::int64_t forScan = bytesTaken(
        tiffPath, [&scan](TRandomSource& source) { ASSERT_TRUE(scan.ReadImageSource(source, ".tif")); });
    // The reader fetches around the directories at 8 MB and stays within 4096 bytes beyond the
    // head, instead of reading the pixels.
    EXPECT_LT(forScan, TFileRandomSource::HeadSize + 4096);
    EXPECT_EQ(scan.Exif->CameraModel, "Canon EOS 5D");
    EXPECT_EQ(makerValue(*scan.Exif, "ImageType"), "\"Canon EOS R5\"");
}

TEST_F(ContainerReaderTest, DirectoriesFarFromIfd0AreLeftOut) {
    // IFD0 at the start, its Exif directory 10 MB further (as a tool that appends changed directories
    // leaves it): the reader keeps to the stretch around IFD0 and reads IFD0's tags only.
    constexpr std::uint32_t exifAt = 10 * 1024 * 1024;
    const TTiffBuilder b(false);
    // The Exif pointer is an ordinary LONG holding exifAt, not a Pointer entry, so it can point
    // outside this stream.
    const std::string head =
        b.Build({TDir{{TTiffBuilder::Ascii(0x0110, std::string("Far Cam\0", 8)), b.Long(0x8769, {exifAt})}}});
    // The exifAt - 8 zero bytes after the header put this directory exactly at offset exifAt.
    // substr(exifAt) then keeps only the directory and its values, which land at exifAt in the
    // padded file.
    const std::string exif =
        b.Build({TDir{{TTiffBuilder::Ascii(0x9003, std::string("2020:01:01 00:00:00\0", 20))}}}, -1, {}, {},
                std::string(exifAt - 8, '\0'));
    const std::string path =
        write("far.tif", head + std::string(exifAt - head.size(), '\0') + exif.substr(exifAt));
    TimgData image;
    const std::int64_t taken = bytesTaken(
        path, [&image](TRandomSource& source) { ASSERT_TRUE(image.ReadImageSource(source, ".tif")); });
    EXPECT_EQ(image.Exif->CameraModel, "Far Cam");
    // The far Exif directory is not read, so the capture time stays empty.
    EXPECT_EQ(image.Exif->DateTime, "");
    EXPECT_LT(taken, 64 * 1024);
}

TEST_F(ContainerReaderTest, FileSourceReadsAcrossItsHead) {
    std::string bytes(3 * TFileRandomSource::HeadSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The pattern changes from byte to byte and shifts every 251 bytes, so a read from a wrong
        // offset returns different bytes.
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    const std::string path = write("pattern.bin", bytes);
    TReadOnlyFile file;
    ASSERT_TRUE(file.Open(path));
    TFileRandomSource source(file);
    // The head is fetched when the source is constructed, before any Read.
    EXPECT_EQ(source.BytesFetched(), TFileRandomSource::HeadSize);
    const auto head = TFileRandomSource::HeadSize;
    struct TCase {
        std::int64_t Offset;
        std::int64_t Length;
        std::int64_t Expected; ///< bytes that exist there
    };
    // The cases cover: inside the head; straddling its end (10 bytes inside, 20 beyond); fully
    // beyond it; clipped at the file's end to 4 bytes; at the end; a negative offset; a negative
    // length. The last three return nothing.
    for (const TCase& c : std::vector<TCase>{{0, 16, 16},
                                             {head - 10, 30, 30},
                                             {head + 5, 100, 100},
                                             {3 * head - 4, 10, 4},
                                             {3 * head, 1, 0},
                                             {-1, 5, 0},
                                             {5, -1, 0}}) {
        SCOPED_TRACE(c.Offset);
        const std::string got = source.Read(c.Offset, c.Length);
        EXPECT_EQ(got, c.Expected == 0 ? std::string()
                                       : bytes.substr(static_cast<std::size_t>(c.Offset),
                                                      static_cast<std::size_t>(c.Expected)));
    }
    // Only what lay behind the head was read again: 20 + 100 + 4 bytes.
    EXPECT_EQ(source.BytesFetched(), head + 124);
    // Four big-endian bytes straddling the head's end combine bytes head-2 to head+1, most
    // significant first.
    EXPECT_EQ(source.Unsigned(head - 2, 4, true),
              (std::uint64_t{static_cast<unsigned char>(bytes[head - 2])} << 24) |
                  (std::uint64_t{static_cast<unsigned char>(bytes[head - 1])} << 16) |
                  (std::uint64_t{static_cast<unsigned char>(bytes[head])} << 8) |
                  static_cast<unsigned char>(bytes[head + 1]));
    // A value running 2 bytes past the file's end yields 0, not a partial value.
    EXPECT_EQ(source.Unsigned(3 * head - 2, 4, true), 0u);
}

} // namespace
