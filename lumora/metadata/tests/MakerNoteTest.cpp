// SPDX-License-Identifier: MIT
#include "lumora/metadata/MakerNote.h"

#include "lumora/metadata/ImageInfo.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MakerNoteFormatters.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/ValueRendering.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kPhotos = std::string(LUMORA_TESTDATA_DIR) + "/photos/";
const std::string kNl = "\r\n";

/// Display text of the first maker record (group 1) with that caption.
template <typename TTags>
std::optional<std::string> makerDisplay(const TTags& tags, const std::string& caption) {
    for (const TTagEntry& tag : tags) {
        if (tag.Group == 1 && tag.Caption == caption) {
            return tag.Display;
        }
    }
    return std::nullopt;
}

template <typename TTags>
std::vector<std::string> makerCaptions(const TTags& tags) {
    std::vector<std::string> captions;
    for (const TTagEntry& tag : tags) {
        if (tag.Group == 1) {
            captions.emplace_back(tag.Caption);
        }
    }
    return captions;
}

/// Bytes written in one byte order, for maker notes and Exif data built in the tests.
class TBytes {
public:
    explicit TBytes(bool bigEndian) : mBigEndian(bigEndian) {}
    TBytes& u16(std::uint16_t value) {
        put(value, 2);
        return *this;
    }
    TBytes& u32(std::uint32_t value) {
        put(value, 4);
        return *this;
    }
    TBytes& text(std::string_view bytes) {
        mBytes.append(bytes);
        return *this;
    }
    /// One directory entry whose value (or offset) is the 32-bit number given.
    TBytes& entry(std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::uint32_t value) {
        return u16(tag).u16(format).u32(count).u32(value);
    }
    /// One directory entry with a SHORT value stored in the entry.
    TBytes& shortEntry(std::uint16_t tag, std::uint16_t value) {
        u16(tag).u16(fmtShort).u32(1).u16(value);
        return u16(0);
    }
    [[nodiscard]] const std::string& str() const { return mBytes; }
    [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(mBytes.size()); }

private:
    void put(std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int shift = mBigEndian ? 8 * (width - 1 - i) : 8 * i;
            mBytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    bool mBigEndian;
    std::string mBytes;
};

/// A maker note placed inside Exif data the way the directory walk leaves it: `MakerNoteRaw` and
/// `MakerNotePos` set, the image's maker, model and Exif version filled in.
struct TCraftedImage {
    static constexpr std::uint32_t kNotePos = 32; ///< position of the note in the Exif data

    bool BigEndian = false;
    bool FromTiff = false;
    std::string Make;
    std::string Model;
    std::string ExifVersion = "0220";
    std::string Note;
    std::string After; ///< Exif bytes following the note

    /// TIFF offset of maker-note byte q (JPEG: the TIFF header sits at position 8 of the segment;
    /// TIFF input: the buffer starts at file offset 8).
    [[nodiscard]] std::uint32_t tiffOffset(std::uint32_t q) const {
        return FromTiff ? kNotePos + 8 + q : kNotePos - 8 + q;
    }

    struct TResult {
        bool Applied = false;
        std::vector<TTagEntry> Tags;
        std::string ErrorText;
    };

    [[nodiscard]] TResult decode() const {
        std::string exif(kNotePos, '\0');
        exif += Note;
        exif += After;
        TimgData image;
        image.ErrorText = "unchanged";
        TImageInfo info(image);
        info.SetExifData(exif, BigEndian);
        info.FromTiff = FromTiff;
        info.OffsetBase = FromTiff ? -8 : 8;
        info.CameraMake = Make;
        info.CameraModel = Model;
        info.ExifVersion = ExifVersion;
        info.MakerNoteRaw = Note;
        info.MakerNotePos = kNotePos;
        TmsInfo makerNote(info);
        TResult result;
        result.Applied = makerNote.DecodeMakerNote();
        EXPECT_EQ(info.Buffer.data(), exif.data()) << "the Exif data must be in place again";
        EXPECT_EQ(info.BigEndian, BigEndian) << "the image's byte order must be in place again";
        if (result.Applied) {
            EXPECT_EQ(makerNote.MakerUpper, [this] {
                std::string upper = Make;
                for (char& c : upper) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                return upper;
            }());
        }
        result.Tags.assign(info.Tags.begin(), info.Tags.end());
        result.ErrorText = image.ErrorText;
        return result;
    }
};

class MakerNoteRealPhotos : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }
};

// ---- Real photos ------------------------------------------------------------------------------

struct TPhotoLine {
    const char* File;
    const char* Caption;
    const char* Display;
};

// Expected values worked out from the maker-note bytes of each file (entry, format, count, value).
const TPhotoLine kPhotoLines[] = {
    // Canon: camera settings and shot info become multi-line texts; decoded items without a list entry
    // (metering mode 5, AF point 12291) add no line.
    {"Canon_PowerShot_S40.jpg", "ExposureInfo1",
     "\r\nMacro mode = Normal\r\nSelf Timer = 2\r\nCompression Rate = SuperFine\r\nFlash Mode = Auto"
     "\r\nDrive Mode = Single\r\nFocus Mode = Single\r\nImage Size = Large\r\nEasy Shoot = Manual"
     "\r\nContrast = Normal\r\nSaturation = Normal\r\nSharpness = Normal\r\nCCD ISO = 100"
     "\r\nExposure Mode = High\r\nLong focal = 682\r\nShort focal = 227\r\nFocal Units = 32"
     "\r\nFlash Details = 0\r\nFocus Mode = Normal"},
    {"Canon_PowerShot_S40.jpg", "ExposureInfo2",
     "\r\nWhite balance = Auto\r\nSequence Number = 0\r\nOpticalZoom Step = 6\r\nAF point = 0"
     "\r\nFlash bias = 0 EV\r\nDistance = 1"},
    {"Canon_PowerShot_S40.jpg", "ImageType", "\"IMG:PowerShot S40 JPEG\""},
    {"Canon_PowerShot_S40.jpg", "OwnerName", "\"Andreas Huggel\""},
    {"Canon_PowerShot_S40.jpg", "ImageNumber", "1171771"},
    // A short camera-settings record (19 values): the decoded items past its end show "0", the plain
    // ones are left out.
    {"exif-org/canon-ixus.jpg", "ExposureInfo1",
     "\r\nMacro mode = Normal\r\nSelf Timer = 2\r\nCompression Rate = Basic\r\nFlash Mode = Auto"
     "\r\nDrive Mode = Single\r\nFocus Mode = AI Servo\r\nImage Size = Small\r\nEasy Shoot = Manual"
     "\r\nContrast = Normal\r\nSaturation = Normal\r\nSharpness = Normal\r\nCCD ISO = Not used"
     "\r\nMetering Mode = Normal\r\nAF Point = 0\r\nExposure Mode = 0\r\nFocus Mode = 0"},
    // The owner name ends on the last byte of the maker note.
    {"exif-org/canon-ixus.jpg", "OwnerName", "\"Tom Rowan and Sarah Clifton\""},
    {"Canon_DIGITAL_IXUS_400.jpg", "FirmwareVersion", "\"Firmware Version 1.00\""},
    {"Canon_DIGITAL_IXUS_400.jpg", "ExposureInfo2",
     "\r\nWhite balance = Auto\r\nSequence Number = 0\r\nOpticalZoom Step = 4\r\nAF point = 0"
     "\r\nFlash bias = 0 EV\r\nDistance = 1"},
    // Nikon table 1 (Exif 0210, note starts with "Nikon"): value lists, the slip "SXGA Fine10:" does not
    // hide entry 12.
    {"exif-org/nikon-e950.jpg", "FamilyID", "\"08.00\""},
    {"exif-org/nikon-e950.jpg", "Quality", "2 Mpixel Fine"},
    {"exif-org/nikon-e950.jpg", "ColorMode", "Color"},
    {"exif-org/nikon-e950.jpg", "ImageAdjustment", "Contrast+"},
    {"exif-org/nikon-e950.jpg", "ISOSpeed", "ISO80"},
    {"exif-org/nikon-e950.jpg", "Converter", "Not used"},
    {"exif-org/nikon-e950.jpg", "DigitalZoom", "0/100"},
    // Nikon table 2 (Exif 0220): directory at byte 18, offsets from byte 10.
    {"Nikon_COOLPIX_P1.jpg", "Family ID", "\"....\""},
    {"Nikon_COOLPIX_P1.jpg", "Color Mode", "\"COLOR\""},
    {"Nikon_COOLPIX_P1.jpg", "White Balance", "\"AUTO        \""},
    {"Nikon_COOLPIX_P1.jpg", "Image Adjustment", "\"AUTO         \""},
    {"Nikon_COOLPIX_P1.jpg", "Digital Zoom", "\"AUTO  \""},
    {"Nikon_COOLPIX_P1.jpg", "Noise Reduction", "\"OFF \""},
    {"tests/32-lens_data.jpeg", "Lens information", "28.0-300.0(mm)  F3.5-F5.6"},
    {"tests/32-lens_data.jpeg", "ISO Speed", "0, 200"},
    {"tests/32-lens_data.jpeg", "Total Shutter Releases ", "241575"},
    // Olympus: Macro 0 is not found in "0=Normal,1:Macro;".
    {"exif-org/olympus-c960.jpg", "JpegQual", "HQ"},
    {"exif-org/olympus-c960.jpg", "Macro", ""},
    {"exif-org/olympus-c960.jpg", "Digital Zoom Ratio", "0/10"},
    {"exif-org/olympus-c960.jpg", "Firmware", "\"SR874\""},
    {"exif-org/olympus-c960.jpg", "Camera ID", "\"OLYMPUS DIGITAL CAMERA..........\""},
    // Fuji notes in "MM" images are read in Intel order (Sharpness 3, not 768).
    {"Fujifilm_FinePix6900ZOOM.jpg", "Quality", "\"FINE   \""},
    {"Fujifilm_FinePix6900ZOOM.jpg", "Sharpness", "Normal"},
    {"Fujifilm_FinePix6900ZOOM.jpg", "FlashMode", "Off"},
    {"Fujifilm_FinePix6900ZOOM.jpg", "FlashStrength", "0/10"},
    {"Fujifilm_FinePix6900ZOOM.jpg", "AEWarning", "AE good"},
    {"Fujifilm_FinePix_E500.jpg", "Macro", "On"},
    {"exif-org/fujifilm-finepix40i.jpg", "PictureMode", "Portrait scene"},
    // Casio "QVC" notes use table 2 from byte 6.
    {"tests/35-empty.jpg", "Thumbnail Dimensions", "320, 240"},
    {"tests/35-empty.jpg", "Thumbnail OffSet", "2130"},
    {"tests/35-empty.jpg", "White Balance", "Auto"},
    {"tests/35-empty.jpg", "Record Mode", "Normal"},
    {"tests/35-empty.jpg", "Self Timer", "On"},
    {"tests/35-empty.jpg", "Focus Mode", "Auto Focus"},
    {"tests/35-empty.jpg", "Time Zone", "\"San Jose\""},
    // Sanyo: a LONG list rendered as signed numbers and cut to 50 characters.
    {"exif-org/sanyo-vpcsx550.jpg", "Special Mode", "0, 0, 0"},
    {"exif-org/sanyo-vpcsx550.jpg", "JpegQuality", "258"},
    {"exif-org/sanyo-vpcsx550.jpg", "DigiZoom", "0/10"},
    // Notes that once gave junk: a Nikon note with its own Motorola TIFF header inside an Intel image,
    // newer Olympus notes ("OLYMPUS\0II", offsets from the note's start), and a Canon note in Intel order
    // inside a Motorola image that a program moved without fixing its offsets.
    {"tests/87_OSError.jpg", "Lens information", "18.0-70.0(mm)  F3.5-F4.5"},
    {"tests/87_OSError.jpg", "Quality", "\"NORMAL \""},
    {"tests/87_OSError.jpg", "Total Shutter Releases ", "6632"},
    {"corrupted.jpg", "Camera ID", "\"OLYMPUS DIGITAL CAMERA         .\""},
    {"tests/42_IndexError.jpg", "SpecialMode", "0, 0, 0"},
    {"tests/28-hex_value.jpg", "ImageType", "\"IMG:DIGITAL IXUS 40 JPEG\""},
    {"tests/28-hex_value.jpg", "FirmwareVersion", "\"Firmware Version 1.00\""},
    {"tests/28-hex_value.jpg", "ImageNumber", "1373730"},
    // Runs to the last byte of the note; LONGs are unsigned, the text cut to 50 characters.
    {"exif-org/sanyo-vpcsx550.jpg", "DataDump", "0, 0, 1411907584, 3256025088, 4160946176, 0, 0, 22"},
};

TEST_F(MakerNoteRealPhotos, ShowTheirMakerLines) {
    for (const TPhotoLine& line : kPhotoLines) {
        SCOPED_TRACE(std::string(line.File) + " / " + line.Caption);
        TimgData image;
        ASSERT_TRUE(image.ReadImageFile(kPhotos + line.File));
        ASSERT_TRUE(image.Exif != nullptr);
        EXPECT_TRUE(image.Exif->HasMakerNote);
        EXPECT_EQ(makerDisplay(image.Exif->Tags, line.Caption), std::optional<std::string>(line.Display));
    }
}

TEST(MakerNotePhotos, SkipRowsAndUnknownTagsAreNotListed) {
    struct TCase {
        const char* File;
        std::vector<std::string> Captions;
    };
    const TCase cases[] = {
        // Tags 0x0000, 0x0002, 0x0003, 0x000D and 0x0010 are "Skip" rows.
        {"Canon_PowerShot_S40.jpg",
         {"ExposureInfo1", "ExposureInfo2", "ImageType", "FirmwareVersion", "ImageNumber", "OwnerName"}},
        // 0x0009 and 0x0F00 are "Skip"; the first row (FamilyID) is listed like any other.
        {"exif-org/nikon-e950.jpg",
         {"FamilyID", "Quality", "ColorMode", "ImageAdjustment", "ISOSpeed", "WhiteBalance", "Focus",
          "DigitalZoom", "Converter"}},
        // "Version" has tag number 0 and is never listed; 0x1032 and 0x1200 are "Skip".
        {"Fujifilm_FinePix6900ZOOM.jpg",
         {"Quality", "Sharpness", "WhiteBalance", "Color", "FlashMode", "FlashStrength", "Macro", "Focusmode",
          "SlowSync", "PictureMode", "ContTake/Bracket", "BlurWarning", "FocusWarning", "AEWarning"}},
        {"exif-org/sanyo-vpcsx550.jpg", {"Special Mode", "JpegQuality", "Macro", "DigiZoom", "DataDump"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.File);
        TimgData image;
        ASSERT_TRUE(image.ReadImageFile(kPhotos + test.File));
        EXPECT_EQ(makerCaptions(image.Exif->Tags), test.Captions);
    }
}

TEST(MakerNotePhotos, MakersWithoutTableGiveNoMakerSection) {
    // "KONICA MINOLTA" starts with "KONIC", not "MINOL"; Panasonic has no table at all.
    for (const char* file : {"Konica_Minolta_DiMAGE_Z3.jpg", "Panasonic_DMC-FZ30.jpg"}) {
        SCOPED_TRACE(file);
        TimgData image;
        ASSERT_TRUE(image.ReadImageFile(kPhotos + file));
        EXPECT_FALSE(image.Exif->HasMakerNote);
        EXPECT_TRUE(makerCaptions(image.Exif->Tags).empty());
        for (const TMetadataSection& section : MetadataSections(image)) {
            EXPECT_NE(section.Kind, TSectionKind::Maker);
        }
    }
}

TEST(MakerNotePhotos, MakerSectionListsTheMakerLines) {
    TimgData image;
    ASSERT_TRUE(image.ReadImageFile(kPhotos + "exif-org/olympus-c960.jpg"));
    const std::vector<TMetadataSection> sections = MetadataSections(image);
    const auto maker = std::find_if(sections.begin(), sections.end(),
                                    [](const TMetadataSection& s) { return s.Kind == TSectionKind::Maker; });
    ASSERT_NE(maker, sections.end());
    EXPECT_EQ(maker->Lines, (std::vector<std::string>{
                                "JpegQual = HQ", "Macro = ", "Digital Zoom Ratio = 0/10",
                                "Firmware = \"SR874\"", "Camera ID = \"OLYMPUS DIGITAL CAMERA..........\""}));
}

TEST(MakerNotePhotos, MakerValuesStayInsideTheExifData) {
    for (const char* file :
         {"tests/28-hex_value.jpg", "tests/87_OSError.jpg", "corrupted.jpg", "tests/42_IndexError.jpg"}) {
        SCOPED_TRACE(file);
        TimgData image;
        image.ReadImageFile(kPhotos + file);
        ASSERT_TRUE(image.Exif != nullptr);
        EXPECT_TRUE(image.Exif->HasMakerNote);
        const auto exifSize = static_cast<std::int64_t>(image.Exif->ExifData().size());
        std::size_t makerRecords = 0;
        for (const TTagEntry& tag : image.Exif->Tags) {
            if (tag.Group == 1) {
                ++makerRecords;
                EXPECT_EQ(tag.Raw.size(), tag.Size);
                if (tag.Size > 0) {
                    EXPECT_GE(tag.RawPos, 0);
                    EXPECT_LE(tag.RawPos + static_cast<std::int64_t>(tag.Size), exifSize);
                }
            }
        }
        EXPECT_GT(makerRecords, 0u);
        EXPECT_LE(makerRecords, image.Exif->MakerNoteRaw.size() / 12);
    }
}

// ---- Crafted maker notes -----------------------------------------------------------------------

using namespace std::string_view_literals;

TEST(MakerNoteCrafted, SeikoNoteWithSkipRowsInAnyCase) {
    TCraftedImage image;
    image.Make = "SEIKO EPSON CORP.";
    TBytes note(false);
    note.text("SEIKO\0\1\0"sv).u16(4);
    const std::uint32_t values = 8 + 2 + 4 * 12 + 4;
    note.entry(0x0200, fmtLong, 3, image.tiffOffset(values));
    note.shortEntry(0x0203, 1); // "Skip"
    note.shortEntry(0x0300, 7); // "??"
    note.shortEntry(0x0F00, 1); // "skip"
    note.u32(0).u32(1).u32(2).u32(3).u16(0);
    image.Note = note.str();

    const auto result = image.decode();
    EXPECT_TRUE(result.Applied);
    EXPECT_EQ(makerCaptions(result.Tags), (std::vector<std::string>{"Special Mode", "??"}));
    EXPECT_EQ(makerDisplay(result.Tags, "Special Mode"), "1, 2, 3");
    EXPECT_EQ(makerDisplay(result.Tags, "??"), "7");
    EXPECT_EQ(result.ErrorText, "unchanged");
}

TEST(MakerNoteCrafted, CasioTableFollowsTheQvcPrefix) {
    TCraftedImage plain;
    plain.Make = "CASIO";
    plain.BigEndian = true;
    TBytes table1(true);
    table1.u16(3).shortEntry(0x0001, 5).entry(0x000A, fmtLong, 1, 65537).shortEntry(0x0008, 2).u32(0);
    plain.Note = table1.str();
    const auto first = plain.decode();
    EXPECT_TRUE(first.Applied);
    // 0x0008 is a "Skip" row of table 1.
    EXPECT_EQ(makerCaptions(first.Tags), (std::vector<std::string>{"RecordingMode", "DigitalZoom"}));
    EXPECT_EQ(makerDisplay(first.Tags, "RecordingMode"), "Landscape");
    EXPECT_EQ(makerDisplay(first.Tags, "DigitalZoom"), "2X Digital Zoom");

    TCraftedImage qvc = plain;
    TBytes table2(true);
    table2.text("QVC\0\0\0"sv).u16(1).shortEntry(0x0008, 2).u32(0);
    qvc.Note = table2.str();
    const auto second = qvc.decode();
    EXPECT_EQ(makerCaptions(second.Tags), (std::vector<std::string>{"Quality"}));
    EXPECT_EQ(makerDisplay(second.Tags, "Quality"), "Super Fine");
}

TEST(MakerNoteCrafted, NikonTableFollowsVersionPrefixAndTiffModel) {
    // A type-2 note with its own TIFF header at byte 10: directory at 18, offsets counted from 10.
    TBytes embedded(false);
    embedded.text("Nikon\0\2\0\0\0II*\0"sv).u32(8).u16(2);
    const std::uint32_t values = 18 + 2 + 2 * 12 + 4;
    embedded.entry(0x0084, fmtRational, 4, values - 10);
    embedded.entry(0x008D, fmtAscii, 9, values + 32 - 10);
    embedded.u32(0).u32(180).u32(10).u32(700).u32(10).u32(35).u32(10).u32(45).u32(10);
    embedded.text("MODE2   \0"sv).text("pad"sv);

    // A note without prefix: table 2 from byte 0, where 0x0002 is ISO Speed (FamilyID in table 1).
    TBytes bare(false);
    bare.u16(1).u16(0x0002).u16(fmtShort).u32(2).u16(0).u16(100).u32(0);

    struct TCase {
        const char* Name;
        std::string ExifVersion;
        bool FromTiff;
        std::string Model;
        std::string Note;
        std::vector<std::string> Captions;
    };
    const std::vector<TCase> cases = {
        {"version above 0210",
         "0220",
         false,
         "COOLPIX P1",
         embedded.str(),
         {"Lens information", "Color Mode"}},
        {"TIFF without version, D model",
         "",
         true,
         "NIKON D70",
         embedded.str(),
         {"Lens information", "Color Mode"}},
        // Table 1 from byte 8 finds an entry count of 0 there.
        {"TIFF without version, other model", "", true, "E5700", embedded.str(), {}},
        {"JPEG without version", "", false, "NIKON D70", embedded.str(), {}},
        {"0210 without prefix", "0210", false, "E990", bare.str(), {"ISO Speed"}},
    };
    SetDecimalSeparator('.');
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TCraftedImage image;
        image.Make = "NIKON CORPORATION";
        image.ExifVersion = test.ExifVersion;
        image.FromTiff = test.FromTiff;
        image.Model = test.Model;
        image.Note = test.Note;
        const auto result = image.decode();
        EXPECT_TRUE(result.Applied);
        EXPECT_EQ(makerCaptions(result.Tags), test.Captions);
        if (test.Captions.size() == 2) {
            EXPECT_EQ(makerDisplay(result.Tags, "Lens information"), "18.0-70.0(mm)  F3.5-F4.5");
            EXPECT_EQ(makerDisplay(result.Tags, "Color Mode"), "Mode 2 (Adobe RGB)");
        }
        if (test.Captions.size() == 1) {
            EXPECT_EQ(makerDisplay(result.Tags, "ISO Speed"), "0, 100");
        }
    }
}

TEST(MakerNoteCrafted, OlympusOffsetsInTiffInputAndMacroQuirk) {
    TCraftedImage image;
    image.Make = "OLYMPUS OPTICAL CO.,LTD";
    image.FromTiff = true;
    TBytes note(false);
    note.text("OLYMP\0\1\0"sv).u16(2).shortEntry(0x0202, 1);
    const std::uint32_t values = 8 + 2 + 2 * 12 + 4;
    note.entry(0x0204, fmtRational, 1, image.tiffOffset(values)).u32(0).u32(20).u32(10).u16(0);
    image.Note = note.str();
    const auto result = image.decode();
    EXPECT_EQ(makerDisplay(result.Tags, "Macro"), "Macro;");
    EXPECT_EQ(makerDisplay(result.Tags, "Digital Zoom Ratio"), "20/10");
}

TEST(MakerNoteCrafted, ValuesPastTheNoteComeFromTheExifData) {
    TCraftedImage image;
    image.Make = "Canon";
    TBytes note(false);
    note.u16(4);
    const std::uint32_t values = 2 + 4 * 12 + 4;
    note.entry(0x000F, fmtShort, 3, image.tiffOffset(values));
    // Runs 10 bytes past the end of the note into the Exif data that follows it.
    note.entry(0x0009, fmtAscii, 16, image.tiffOffset(values + 6));
    // Points far outside the Exif data: nothing to read.
    note.entry(0x0006, fmtAscii, 8, 0xFFFFFF00U);
    note.entry(0x0008, fmtLong, 1, 42);
    note.u32(0).u16(0x0101).u16(0x0E01).u16(0x0F00).text("Owner "sv);
    image.Note = note.str();
    image.After = std::string("Name Long\0"sv) + "rest of the Exif data";

    const auto result = image.decode();
    EXPECT_EQ(makerDisplay(result.Tags, "OwnerName"), "\"Owner Name Long\"");
    EXPECT_EQ(makerDisplay(result.Tags, "ImageType"), "\"\"");
    EXPECT_EQ(makerDisplay(result.Tags, "ImageNumber"), "42");
    // The custom functions formatter reads all values but the last.
    EXPECT_EQ(makerDisplay(result.Tags, "CustomFunctions"),
              kNl + "Noise Reduction = On" + kNl + "Superimposed Display = Off");
}

TEST(MakerNoteCrafted, NoteInTheOtherByteOrderIsReadInItsOwn) {
    // A Canon note written in Intel order inside a Motorola image once gave 194 junk lines.
    struct TCase {
        const char* Name;
        bool ImageBig;
        bool NoteBig;
        std::vector<std::string> Captions;
    };
    const std::vector<TCase> cases = {
        {"Intel note in Motorola image", true, false, {"ImageType", "ImageNumber"}},
        {"Motorola note in Intel image", false, true, {"ImageType", "ImageNumber"}},
        {"same order", true, true, {"ImageType", "ImageNumber"}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TCraftedImage image;
        image.Make = "Canon";
        image.BigEndian = test.ImageBig;
        TBytes note(test.NoteBig);
        const std::uint32_t values = 2 + 2 * 12 + 4;
        note.u16(2).entry(0x0006, fmtAscii, 9, image.tiffOffset(values)).entry(0x0008, fmtLong, 1, 1234567);
        note.u32(0).text("IMG:TEST\0"sv);
        image.Note = note.str();
        const auto result = image.decode();
        EXPECT_EQ(makerCaptions(result.Tags), test.Captions);
        EXPECT_EQ(makerDisplay(result.Tags, "ImageType"), "\"IMG:TEST\"");
        EXPECT_EQ(makerDisplay(result.Tags, "ImageNumber"), "1234567");
    }

    // Implausible in both orders: read in the image's order as always (here: nothing inside the note).
    TCraftedImage neither;
    neither.Make = "Canon";
    neither.BigEndian = true;
    neither.Note = std::string("\xFF\xFF") + std::string(30, '\x07');
    const auto junk = neither.decode();
    EXPECT_TRUE(junk.Applied);
    EXPECT_TRUE(makerCaptions(junk.Tags).empty());
}

TEST(MakerNoteCrafted, NewerOlympusNotesHaveTheirOwnHeader) {
    // "OLYMPUS\0" + byte order + version; the directory at byte 12; offsets from the note's start. Read as
    // the older layout these gave "SpecialMode = 0, Camera ID = 0".
    for (const bool noteBig : {false, true}) {
        SCOPED_TRACE(noteBig ? "MM" : "II");
        TCraftedImage image;
        image.Make = "OLYMPUS IMAGING CORP.";
        image.BigEndian = !noteBig;
        TBytes note(noteBig);
        note.text(noteBig ? "OLYMPUS\0MM\3\0"sv : "OLYMPUS\0II\3\0"sv).u16(2);
        const std::uint32_t values = 12 + 2 + 2 * 12 + 4;
        note.entry(0x0200, fmtLong, 3, values);
        note.entry(0x0209, fmtUndefined, 8, values + 12);
        note.u32(0).u32(1).u32(2).u32(3).text("E-M5 ID\0"sv);
        image.Note = note.str();
        const auto result = image.decode();
        EXPECT_EQ(makerCaptions(result.Tags), (std::vector<std::string>{"SpecialMode", "Camera ID"}));
        EXPECT_EQ(makerDisplay(result.Tags, "SpecialMode"), "1, 2, 3");
        EXPECT_EQ(makerDisplay(result.Tags, "Camera ID"), "\"E-M5 ID.\"");
    }
}

TEST(MakerNoteCrafted, MovedNoteWhoseOffsetsPointIntoItsDirectory) {
    // A program rewrote the Exif data and moved the note without fixing its offsets: the smallest offset
    // points into the directory; the values start right behind it.
    TCraftedImage image;
    image.Make = "Canon";
    TBytes note(false);
    const std::uint32_t values = 2 + 2 * 12 + 4;
    const std::uint32_t stale = image.tiffOffset(values) - 20; // 20 bytes short
    note.u16(2).entry(0x0006, fmtAscii, 6, stale).entry(0x0007, fmtAscii, 6, stale + 6).u32(0);
    note.text("IMG:A\0FW 1.\0"sv);
    image.Note = note.str();
    const auto result = image.decode();
    EXPECT_EQ(makerDisplay(result.Tags, "ImageType"), "\"IMG:A\"");
    EXPECT_EQ(makerDisplay(result.Tags, "FirmwareVersion"), "\"FW 1.\"");
}

TEST(MakerNoteCrafted, DirectoryThatOverrunsReadsOnlyEntriesInside) {
    TCraftedImage image;
    image.Make = "SANYO Electric Co.,Ltd.";
    TBytes note(false);
    note.text("SANYO\0\1\0"sv).u16(0xFFFF).shortEntry(0x0201, 5).text("\x02\x02\x03\x00\x01\x00"sv);
    image.Note = note.str();
    image.After = std::string(64, '\x02');
    const auto result = image.decode();
    EXPECT_TRUE(result.Applied);
    EXPECT_EQ(makerCaptions(result.Tags), (std::vector<std::string>{"JpegQuality"}));
    EXPECT_EQ(result.ErrorText, "unchanged");
}

TEST(MakerNoteCrafted, DirectoryStartBeyondTheNoteIsReportedAsError) {
    TCraftedImage image;
    image.Make = "NIKON";
    image.Note = std::string("Nikon\0\2\0"sv);
    const auto result = image.decode();
    EXPECT_TRUE(result.Applied);
    EXPECT_TRUE(result.Tags.empty());
    EXPECT_TRUE(result.ErrorText.starts_with("Error Detected = ")) << result.ErrorText;
}

TEST(MakerNoteCrafted, MinoltaAndUnknownMakers) {
    TCraftedImage minolta;
    minolta.Make = "Minolta Co., Ltd.";
    minolta.BigEndian = true;
    TBytes note(true);
    note.u16(2).entry(0x0000, fmtUndefined, 4, 0x4D4C5430).entry(0x0E00, fmtUndefined, 4, 0x50494D00).u32(0);
    minolta.Note = note.str();
    const auto result = minolta.decode();
    EXPECT_TRUE(result.Applied);
    // ModelID has tag number 0 and is never listed.
    EXPECT_EQ(makerCaptions(result.Tags), (std::vector<std::string>{"PIMdata"}));
    EXPECT_EQ(makerDisplay(result.Tags, "PIMdata"), "\"PIM.\"");

    TCraftedImage leica = minolta;
    leica.Make = "Leica Camera AG";
    const auto none = leica.decode();
    EXPECT_FALSE(none.Applied);
    EXPECT_TRUE(none.Tags.empty());
}

// ---- Formatters --------------------------------------------------------------------------------

TEST(MakerNoteFormatters, LensUsesTheLocaleDecimalSeparator) {
    SetDecimalSeparator(',');
    EXPECT_EQ(FormatNikonLens("180/10, 700/10, 35/10, 45/10"), "18,0-70,0(mm)  F3,5-F4,5");
    SetDecimalSeparator('.');
    EXPECT_EQ(FormatNikonLens("180/10, 700/10, 35/10, 45/10"), "18.0-70.0(mm)  F3.5-F4.5");
    EXPECT_EQ(FormatNikonLens("x/y, 1/0"), "0.0-0.0(mm)  F0.0-F0.0");
}

TEST(MakerNoteFormatters, ColourModeNamesTheThreeModes) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"MODE1   \"", "Mode1 (sRGB)"},
        {"\"MODE2\"", "Mode 2 (Adobe RGB)"},
        {"\"MODE3a\"", "Mode 3 (sRGB): higher saturation"},
        {"\"COLOR   \"", "COLOR"},
        {"\"sRGB\"", "sRGB\""},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(FormatNikonColourMode(input), expected) << input;
    }
}

TEST(MakerNoteFormatters, CanonCameraSettingsDecodeStoredMinusOne) {
    // Value 13 (contrast) holds a stored -1.
    const std::string settings = FormatCanonCameraSettings("0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535, 1");
    EXPECT_TRUE(settings.starts_with(kNl + "Macro mode = Macro" + kNl + "Self Timer = 1" + kNl)) << settings;
    EXPECT_NE(settings.find(kNl + "Contrast = Low" + kNl + "Saturation = High" + kNl), std::string::npos)
        << settings;
}

TEST(MakerNoteFormatters, CanonCustomFunctions) {
    // 257: function 1 setting 1; 1792/1793: function 7, whose list only finds setting 0; 0 and 4097 name
    // no function; 3585: function 14 setting 1; the last value is never read.
    EXPECT_EQ(FormatCanonCustomFunctions("257, 1792, 1793, 0, 4097, x, 3585, 3840"),
              kNl + "Noise Reduction = On" + kNl + "AEB Sequence = 0" + kNl + "Superimposed Display = Off");
    EXPECT_EQ(FormatCanonCustomFunctions("257"), "");
}

} // namespace
