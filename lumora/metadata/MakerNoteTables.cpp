// SPDX-License-Identifier: MIT
#include "lumora/metadata/MakerNoteTables.h"

#include "lumora/metadata/MakerNoteFormatters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

// The value lists are kept as the cameras' documentation gave them, slips included: a list entry
// after a missing comma or written with "=" is never found, and that is what users have always seen.

constexpr std::array<TTagRow, 11> kNikon1{{
    {.TagNo = 0x0002, .Name = "FamilyID"},
    {.TagNo = 0x0003,
     .Name = "Quality",
     .ValueList =
         "1:Vga Basic,2:Vga Normal,3:Vga Fine,4:SXGA Basic,5:SXGA Normal,6:SXGA Fine10:2 Mpixel Basic,"
         "11:2 Mpixel Normal,12:2 Mpixel Fine,20:2 Mpixel High"},
    {.TagNo = 0x0004, .Name = "ColorMode", .ValueList = "1:Color,2:Monochrome"},
    {.TagNo = 0x0005,
     .Name = "ImageAdjustment",
     .ValueList = "0:Normal,1:Bright+,2:Bright-,3:Contrast+,4:Contrast-,5:Auto"},
    {.TagNo = 0x0006, .Name = "ISOSpeed", .ValueList = "0:ISO80,2:ISO160,4:ISO320,5:ISO100"},
    {.TagNo = 0x0007,
     .Name = "WhiteBalance",
     .ValueList = "0:Auto,1:Preset,2:Daylight,3:Incandescense,4:Fluorescence,5:Cloudy,6:SpeedLight"},
    {.TagNo = 0x0008, .Name = "Focus"},
    {.TagNo = 0x0009, .Name = "Skip"},
    {.TagNo = 0x000A, .Name = "DigitalZoom"},
    {.TagNo = 0x000B, .Name = "Converter", .ValueList = "0:Not used,1:Used"},
    {.TagNo = 0x0F00, .Name = "Skip"},
}};

constexpr std::array<TTagRow, 29> kNikon2{{
    {.TagNo = 0x0001, .Name = "FamilyID", .Caption = "Family ID"},
    {.TagNo = 0x0002, .Name = "ISOSpeed", .Caption = "ISO Speed"},
    {.TagNo = 0x0003, .Name = "ColorMode", .Caption = "Color Mode"},
    {.TagNo = 0x0004, .Name = "Quality"},
    {.TagNo = 0x0005, .Name = "WhiteBalance", .Caption = "White Balance"},
    {.TagNo = 0x0006, .Name = "ImageSharpening", .Caption = "Image Sharpening"},
    {.TagNo = 0x0007, .Name = "FocusMode", .Caption = "Focus Mode"},
    {.TagNo = 0x0008, .Name = "FlashSetting", .Caption = "Flash Setting"},
    {.TagNo = 0x0009, .Name = "AutoFlashMode", .Caption = "Auto Flash Mode"},
    {.TagNo = 0x000A, .Name = "Skip"},
    {.TagNo = 0x000B, .Name = "WhiteBiasValue", .Caption = "White Bias Value"},
    {.TagNo = 0x000F, .Name = "DigitalZoom", .Caption = "Digital Zoom"},
    {.TagNo = 0x0010, .Name = "Skip"},
    {.TagNo = 0x0011, .Name = "Skip"},
    {.TagNo = 0x0080, .Name = "ImageAdjustment", .Caption = "Image Adjustment"},
    {.TagNo = 0x0081, .Name = "ImageAdjustment", .Caption = "Image Adjustment"},
    {.TagNo = 0x0082, .Name = "Adapter"},
    {.TagNo = 0x0084, .Name = "LensInformation", .Caption = "Lens information", .Formatter = FormatNikonLens},
    {.TagNo = 0x0085, .Name = "ManualFocusDistance", .Caption = "Manual Focus Distance"},
    {.TagNo = 0x0086, .Name = "DigitalZoom", .Caption = "Digital Zoom"},
    {.TagNo = 0x0088, .Name = "FocusArea", .Caption = "Focus Area"},
    {.TagNo = 0x0089, .Name = "Mode"},
    {.TagNo = 0x008D, .Name = "ColorMode", .Caption = "Color Mode", .Formatter = FormatNikonColourMode},
    {.TagNo = 0x008F, .Name = "SceneMode", .Caption = "Scene Mode"},
    {.TagNo = 0x0092, .Name = "HueAdjustment", .Caption = "Hue Adjustment"},
    {.TagNo = 0x0094, .Name = "Saturation"},
    {.TagNo = 0x0095, .Name = "NoiseReduction", .Caption = "Noise Reduction"},
    {.TagNo = 0x00A7, .Name = "TotalShutterReleases ", .Caption = "Total Shutter Releases "},
    {.TagNo = 0x0F00, .Name = "Skip"},
}};

// The rows named Skip (0x0203, 0x0205, 0x0206 and 0x0F00) are never listed by TMakerTags, so those
// tags stay out of the maker section. "Macro" keeps the list form that the note above the tables
// describes.
constexpr std::array<TTagRow, 33> kOlympus{{
    {.TagNo = 0x0200, .Name = "SpecialMode"},
    {.TagNo = 0x0201, .Name = "JpegQual", .ValueList = "1:SQ,2:HQ,3:SHQ,4:Raw"},
    {.TagNo = 0x0202, .Name = "Macro", .ValueList = "0=Normal,1:Macro;"},
    {.TagNo = 0x0203, .Name = "Skip"},
    {.TagNo = 0x0204, .Name = "DigiZoom", .Caption = "Digital Zoom Ratio"},
    {.TagNo = 0x0205, .Name = "Skip"},
    {.TagNo = 0x0206, .Name = "Skip"},
    {.TagNo = 0x0207, .Name = "Firmware"},
    {.TagNo = 0x0208, .Name = "PictInfo", .Caption = "Picture Info"},
    {.TagNo = 0x0209, .Name = "CameraID", .Caption = "Camera ID"},
    {.TagNo = 0x0F00, .Name = "Skip"},
    {.TagNo = 0x1004, .Name = "FlashMode", .Caption = "Flash Mode"},
    {.TagNo = 0x1006, .Name = "Bracket"},
    {.TagNo = 0x100B, .Name = "FocusMode", .Caption = "Focus Mode"},
    {.TagNo = 0x100C, .Name = "FocusDistance", .Caption = "Focus Distance"},
    {.TagNo = 0x100D, .Name = "Zoom"},
    {.TagNo = 0x100E, .Name = "MacroFocus", .Caption = "Macro Focus"},
    {.TagNo = 0x100F, .Name = "Sharpness"},
    {.TagNo = 0x1011, .Name = "ColorMatrix", .Caption = "Color Matrix"},
    {.TagNo = 0x1012, .Name = "BlackLevel", .Caption = "Black Level"},
    {.TagNo = 0x1015, .Name = "WhiteBalance", .Caption = "White Balance"},
    {.TagNo = 0x1017, .Name = "RedBias", .Caption = "Red Bias"},
    {.TagNo = 0x1018, .Name = "BlueBias", .Caption = "Blue Bias"},
    {.TagNo = 0x101A, .Name = "SerialNumber"},
    {.TagNo = 0x1023, .Name = "FlashBias", .Caption = "Flash Bias"},
    {.TagNo = 0x1029, .Name = "Contrast"},
    {.TagNo = 0x102A, .Name = "SharpnessFactor", .Caption = "Sharpness Factor"},
    {.TagNo = 0x102B, .Name = "ColorControl", .Caption = "Color Control"},
    {.TagNo = 0x102C, .Name = "ValidBits", .Caption = "Valid Bits"},
    {.TagNo = 0x102D, .Name = "Coring", .Caption = "Coring Filter"},
    {.TagNo = 0x102E, .Name = "FinalWidth", .Caption = "Final Width"},
    {.TagNo = 0x102F, .Name = "FinalHeight", .Caption = "Final Height"},
    {.TagNo = 0x1034, .Name = "CompressionRatio", .Caption = "Compression Ratio"},
}};

// The Skip rows 0x000E to 0x0013 and 0x0015 to 0x001A hide that whole run of numbers except
// 0x0014, which is decoded through its CCDSensitivity list.
constexpr std::array<TTagRow, 26> kCasio1{{
    {.TagNo = 0x0001,
     .Name = "RecordingMode",
     .ValueList = "1:Single Shutter,2:Panorama,3:Night Scene,4:Portrait,5:Landscape"},
    {.TagNo = 0x0002, .Name = "Quality", .ValueList = "1:Economy,2:Normal,3:Fine"},
    {.TagNo = 0x0003, .Name = "FocusingMode", .ValueList = "2:Macro,3:Auto Focus,4:Manual Focus,5:Infinity"},
    {.TagNo = 0x0004, .Name = "FlashMode", .ValueList = "1:Auto,2:On,3:Off,4:Red Eye Reduction"},
    {.TagNo = 0x0005, .Name = "FlashIntensity", .ValueList = "11:Weak,13:Normal,15:Strong"},
    {.TagNo = 0x0006, .Name = "ObjectDistance"},
    {.TagNo = 0x0007,
     .Name = "WhiteBalance",
     .ValueList = "1:Auto,2:Tungsten,3:Daylight,4:Fluorescent,5:Shade,129:Manual"},
    {.TagNo = 0x0008, .Name = "Skip"},
    {.TagNo = 0x0009, .Name = "Skip"},
    {.TagNo = 0x000A, .Name = "DigitalZoom", .ValueList = "65536:Off,65537:2X Digital Zoom"},
    {.TagNo = 0x000B, .Name = "Sharpness", .ValueList = "0:Normal,1:Soft,2:Hard"},
    {.TagNo = 0x000C, .Name = "Contrast", .ValueList = "0:Normal,1:Low,2:High"},
    {.TagNo = 0x000D, .Name = "Saturation", .ValueList = "0:Normal,1:Low,2:High"},
    {.TagNo = 0x000E, .Name = "Skip"},
    {.TagNo = 0x000F, .Name = "Skip"},
    {.TagNo = 0x0010, .Name = "Skip"},
    {.TagNo = 0x0011, .Name = "Skip"},
    {.TagNo = 0x0012, .Name = "Skip"},
    {.TagNo = 0x0013, .Name = "Skip"},
    {.TagNo = 0x0014,
     .Name = "CCDSensitivity",
     .ValueList = "64:Normal,125:+1.0,250:+2.0,244:+3.0,80:Normal,100:High"},
    {.TagNo = 0x0015, .Name = "Skip"},
    {.TagNo = 0x0016, .Name = "Skip"},
    {.TagNo = 0x0017, .Name = "Skip"},
    {.TagNo = 0x0018, .Name = "Skip"},
    {.TagNo = 0x0019, .Name = "Skip"},
    {.TagNo = 0x001A, .Name = "Skip"},
}};

// Rows are not all in number order (0x2013 comes before 0x2012). TMakerTags sorts by number, so
// row order matters only among rows that share a number. The PIM caption begins with a tab
// character, and that tab becomes part of the shown caption.
constexpr std::array<TTagRow, 45> kCasio2{{
    {.TagNo = 0x0002, .Name = "ThumbnailDimensions", .Caption = "Thumbnail Dimensions"},
    {.TagNo = 0x0003, .Name = "ThumbnailSize", .Caption = "Thumbnail Size"},
    {.TagNo = 0x0004, .Name = "ThumbnailOffset", .Caption = "Thumbnail OffSet"},
    {.TagNo = 0x0008, .Name = "Quality", .ValueList = "1:Fine,2:Super Fine"},
    {.TagNo = 0x0009,
     .Name = "ImageSize",
     .ValueList =
         "0:640 x 480,4:1600 x 1200,5:2048 x 1536,20:2288 x 1712,21:2592 x 1944,22:2304 x 1728,36:3008 x "
         "2008"},
    {.TagNo = 0x000D, .Name = "FocusMode", .ValueList = "0:Normal,1:Macro"},
    {.TagNo = 0x0014, .Name = "IsoSensitivity", .ValueList = "3:50,4:64,6:100,9:200"},
    {.TagNo = 0x0019,
     .Name = "WhiteBalance",
     .ValueList = "0:Auto,1:Daylight,2:Shade,3:Tungsten,4:Fluorescent,5:Manual"},
    {.TagNo = 0x001D, .Name = "FocalLength", .Caption = "Focal Length (.1 mm)"},
    {.TagNo = 0x001F, .Name = "Saturation", .ValueList = "0:-1,1:Normal,2:+1"},
    {.TagNo = 0x0020, .Name = "Contrast", .ValueList = "0:-1,1:Normal,2:+1"},
    {.TagNo = 0x0021, .Name = "Sharpness", .ValueList = "0:-1,1:Normal,2:+1"},
    {.TagNo = 0x0E00, .Name = "PIM", .Caption = "\tPrint Image Matching Info"},
    {.TagNo = 0x2000, .Name = "Skip"},
    {.TagNo = 0x2001, .Name = "Skip"},
    {.TagNo = 0x2002, .Name = "Skip"},
    {.TagNo = 0x2003, .Name = "Skip"},
    {.TagNo = 0x2011, .Name = "WhiteBalanceBias", .Caption = "White Balance Bias"},
    {.TagNo = 0x2013, .Name = "Skip"},
    {.TagNo = 0x2012,
     .Name = "WhiteBalance",
     .Caption = "White Balance",
     .ValueList = "0:Manual,1:Auto,4:Flash,12:Flash"},
    {.TagNo = 0x2021, .Name = "Skip"},
    {.TagNo = 0x2022, .Name = "ObjectDistance", .Caption = "Object Distance (mm)"},
    {.TagNo = 0x2023, .Name = "Skip"},
    {.TagNo = 0x2031, .Name = "Skip"},
    {.TagNo = 0x2032, .Name = "Skip"},
    {.TagNo = 0x2033, .Name = "Skip"},
    {.TagNo = 0x2034, .Name = "FlashDistance", .Caption = "Flash Distance"},
    {.TagNo = 0x3000, .Name = "RecordMode", .Caption = "Record Mode", .ValueList = "2:Normal"},
    {.TagNo = 0x3001, .Name = "SelfTimer", .Caption = "Self Timer", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x3002, .Name = "Quality", .ValueList = "1:Economy,2:Normal,3:Fine"},
    {.TagNo = 0x3003,
     .Name = "FocusMode",
     .Caption = "Focus Mode",
     .ValueList = "1:Fixed,3:Auto Focus,6:Multi-Area Auto Focus"},
    {.TagNo = 0x3005, .Name = "Skip"},
    {.TagNo = 0x3006, .Name = "TimeZone", .Caption = "Time Zone"},
    {.TagNo = 0x3007, .Name = "BestshotMode", .Caption = "Bestshot Mode", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x3011, .Name = "Skip"},
    {.TagNo = 0x3012, .Name = "Skip"},
    {.TagNo = 0x3013, .Name = "Skip"},
    {.TagNo = 0x3014, .Name = "CCDSensitivity", .Caption = "CCD Sensitivity"},
    {.TagNo = 0x3015, .Name = "ColorMode", .Caption = "Color Mode", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x3016, .Name = "Enhancement", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x3017, .Name = "Filter", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x3018, .Name = "Skip"},
    {.TagNo = 0x3019, .Name = "Skip"},
    {.TagNo = 0x301A, .Name = "Skip"},
    {.TagNo = 0x301B, .Name = "Skip"},
}};

// Row 0x0000 never yields a record, because TMakerTags passes over tag number 0 and Find(0)
// returns an empty TMakerTag. The other rows decode through their lists or show their value as
// rendered.
constexpr std::array<TTagRow, 18> kFuji{{
    {.TagNo = 0x0000, .Name = "Version"},
    {.TagNo = 0x1000, .Name = "Quality"},
    {.TagNo = 0x1001, .Name = "Sharpness", .ValueList = "1:Soft,2:Soft,3:Normal,4:Hard,5:Hard"},
    {.TagNo = 0x1002,
     .Name = "WhiteBalance",
     .ValueList =
         "0:Auto,256:Daylight,512:Cloudy,768:DaylightColor-fluorescence,769:DaywhiteColor-fluorescence,"
         "770:White-fluorescence,1024:Incandenscense,3840:Custom white balance."},
    {.TagNo = 0x1003, .Name = "Color", .ValueList = "0:Normal,256:High,512:Low"},
    {.TagNo = 0x1004, .Name = "Tone", .ValueList = "0:Normal,256:High,512:Low"},
    {.TagNo = 0x1010, .Name = "FlashMode", .ValueList = "0:Auto,1:On,2:Off,3:Red-eye reduction"},
    {.TagNo = 0x1011, .Name = "FlashStrength"},
    {.TagNo = 0x1020, .Name = "Macro", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x1021, .Name = "Focusmode", .ValueList = "0:Auto Focus,1:Manual Focus"},
    {.TagNo = 0x1030, .Name = "SlowSync", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x1031,
     .Name = "PictureMode",
     .ValueList = "0:Auto,1:Portrait scene,2:Landscape scene,4:Sports scene,5:Night scene,6:Program AE,"
                  "256:Aperture prior AE,512:Shutter prior AE,768:Manual exposure"},
    {.TagNo = 0x1032, .Name = "Skip"},
    {.TagNo = 0x1100, .Name = "ContTake/Bracket", .ValueList = "0:Off,1:On"},
    {.TagNo = 0x1200, .Name = "Skip"},
    {.TagNo = 0x1300, .Name = "BlurWarning", .ValueList = "0:No blur warning,1:Blur warning"},
    {.TagNo = 0x1301, .Name = "FocusWarning", .ValueList = "0:Auto Focus good,1:Out of focus"},
    {.TagNo = 0x1302, .Name = "AEWarning", .ValueList = "0:AE good,1:Over exposure"},
}};

// Three rows carry formatters: 0x0001 is split into the camera settings lines, 0x0004 into shot
// info and 0x000F into custom functions. Row 0x0000 is excluded both as a Skip row and as number
// 0.
constexpr std::array<TTagRow, 16> kCanon{{
    {.TagNo = 0x0000, .Name = "Skip"},
    {.TagNo = 0x0001, .Name = "ExposureInfo1", .Formatter = FormatCanonCameraSettings},
    {.TagNo = 0x0002, .Name = "Skip"},
    {.TagNo = 0x0003, .Name = "Skip"},
    {.TagNo = 0x0004, .Name = "ExposureInfo2", .Formatter = FormatCanonShotInfo},
    {.TagNo = 0x0006, .Name = "ImageType"},
    {.TagNo = 0x0007, .Name = "FirmwareVersion"},
    {.TagNo = 0x0008, .Name = "ImageNumber"},
    {.TagNo = 0x0009, .Name = "OwnerName"},
    {.TagNo = 0x000A, .Name = "Skip"},
    {.TagNo = 0x000B, .Name = "Skip"},
    {.TagNo = 0x000C, .Name = "CameraSerialNumber"},
    {.TagNo = 0x000D, .Name = "Skip"},
    {.TagNo = 0x000E, .Name = "Skip"},
    {.TagNo = 0x000F, .Name = "CustomFunctions", .Formatter = FormatCanonCustomFunctions},
    {.TagNo = 0x0010, .Name = "Skip"},
}};

constexpr std::array<TTagRow, 12> kSeiko{{
    {.TagNo = 0x0200, .Name = "Special Mode"},
    {.TagNo = 0x0201, .Name = "JpegQuality"},
    {.TagNo = 0x0202, .Name = "Macro"},
    {.TagNo = 0x0203, .Name = "Skip"},
    {.TagNo = 0x0204, .Name = "DigiZoom"},
    {.TagNo = 0x0209, .Name = "CameraID"},
    {.TagNo = 0x020A, .Name = "Comments"},
    {.TagNo = 0x020B, .Name = "Width"},
    {.TagNo = 0x020C, .Name = "Height"},
    {.TagNo = 0x020D, .Name = "SoftRelease"},
    {.TagNo = 0x0300, .Name = "??"},
    {.TagNo = 0x0F00, .Name = "skip"},
}};

// 0x0F00 is named "DataDump" rather than Skip here, so unlike the 0x0F00 rows of the Nikon,
// Olympus and Seiko tables it is listed.
constexpr std::array<TTagRow, 6> kSanyo{{
    {.TagNo = 0x0200, .Name = "Special Mode"},
    {.TagNo = 0x0201, .Name = "JpegQuality"},
    {.TagNo = 0x0202, .Name = "Macro"},
    {.TagNo = 0x0203, .Name = "Skip"},
    {.TagNo = 0x0204, .Name = "DigiZoom"},
    {.TagNo = 0x0F00, .Name = "DataDump"},
}};

// Only 0x0E00 can be found in this table, because number 0 is always passed over.
constexpr std::array<TTagRow, 2> kMinolta{{
    {.TagNo = 0x0000, .Name = "ModelID"},
    {.TagNo = 0x0E00, .Name = "PIMdata"},
}};

} // namespace

// Each accessor returns a span over the same static array every time. MakerTags identifies a table
// by that span's data() pointer, so rows copied elsewhere would match no table.
std::span<const TTagRow> NikonTable1() {
    return kNikon1;
}
std::span<const TTagRow> NikonTable2() {
    return kNikon2;
}
std::span<const TTagRow> OlympusTable() {
    return kOlympus;
}
std::span<const TTagRow> CasioTable1() {
    return kCasio1;
}
std::span<const TTagRow> CasioTable2() {
    return kCasio2;
}
std::span<const TTagRow> FujiTable() {
    return kFuji;
}
std::span<const TTagRow> CanonTable() {
    return kCanon;
}
std::span<const TTagRow> SeikoTable() {
    return kSeiko;
}
std::span<const TTagRow> SanyoTable() {
    return kSanyo;
}
std::span<const TTagRow> MinoltaTable() {
    return kMinolta;
}

namespace {

// True only for exactly four characters that upper-case to "SKIP". "Skip", "skip" and "SKIP"
// match; "Skipped" and "Skip " do not.
bool isSkipName(std::string_view name) {
    // The length test must come first, because this form of std::equal reads as many characters of
    // "SKIP" as name has, and only four are in range.
    return name.size() == 4 && std::equal(name.begin(), name.end(), "SKIP", [](char a, char b) {
               // Each character is cast to unsigned char before toupper, because passing toupper a
               // negative value other than EOF is undefined behaviour.
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

// records must run parallel to table (records[i] is the record of table[i]) and must outlive this
// object without moving, since each pair keeps a pointer into it.
TMakerTags::TMakerTags(std::span<const TTagRow> table, const std::vector<TTagEntry>& records) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint16_t number = table[i].TagNo;
        const auto sameNumber = [number](const TTagRow& row) {
            return row.TagNo == number;
        };
        // Only the first row of a number counts; a "Skip" row there hides the tag.
        if (std::any_of(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(i), sameNumber) ||
            isSkipName(table[i].Name) || number == 0) {
            continue;
        }
        // The reverse search always succeeds, at worst on row i itself. So for two rows with
        // number 7, the record comes from the first row and the value list from the second.
        const auto last = std::find_if(table.rbegin(), table.rend(), sameNumber);
        mTags.emplace_back(number, TMakerTag{&records[i], last->ValueList});
    }
    // After the first-row filter each number occurs once, so an unstable sort is enough and the
    // binary search in Find can land on only one pair per number.
    std::sort(mTags.begin(), mTags.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Binary search by number over the sorted pairs. In the Canon look-up, Find(0x0001) gives the
// ExposureInfo1 record. Find(0x0002), a Skip row, and Find(0x0005), which has no row, both give a
// null Record with an empty ValueList.
TMakerTag TMakerTags::Find(std::uint16_t tagNo) const {
    const auto found =
        std::lower_bound(mTags.begin(), mTags.end(), tagNo,
                         [](const auto& tag, std::uint16_t number) { return tag.first < number; });
    return found != mTags.end() && found->first == tagNo ? found->second : TMakerTag{};
}

namespace {

// The maker records of every table, parallel to the table rows, and their look-up by number; built once
// on first use.
struct TMakerRecords {
    // The three vectors share an index: Tables[t] holds the rows, Records[t] their records in row
    // order, and Tags[t] the look-up that points into Records[t].
    std::vector<std::span<const TTagRow>> Tables;
    std::vector<std::vector<TTagEntry>> Records;
    std::vector<TMakerTags> Tags;

    TMakerRecords() {
        Tables = {kNikon1, kNikon2, kOlympus, kCasio1, kCasio2, kFuji, kCanon, kSeiko, kSanyo, kMinolta};
        for (const std::span<const TTagRow> table : Tables) {
            std::vector<TTagEntry> records;
            records.reserve(table.size());
            for (const TTagRow& row : table) {
                // Passing 1 marks each record as group 1, the group that MetadataSections lists in
                // the maker section.
                TTagEntry record = EntryFromRow(row, 1);
                if (record.Caption.empty()) {
                    // For example, the first Nikon table's "Quality" row has no caption, so its
                    // record is captioned "Quality".
                    record.Caption = record.Name;
                }
                records.push_back(record);
            }
            Records.push_back(std::move(records));
        }
        // Built once all records stand: the look-ups point into them.
        for (std::size_t t = 0; t < Tables.size(); ++t) {
            // Tags[t] keeps pointers into Records[t], so Records must stay unchanged after this
            // loop. The const static in MakerTags keeps it that way.
            Tags.emplace_back(Tables[t], Records[t]);
        }
    }
};

} // namespace

// A table is matched by the start address of its rows alone; its length and content are not
// compared.
const TMakerTags& MakerTags(std::span<const TTagRow> table) {
    // This function-local static is built once, on the first call, and the language makes that
    // initialisation thread safe. Later calls only compare up to ten pointers.
    static const TMakerRecords records;
    for (std::size_t t = 0; t < records.Tables.size(); ++t) {
        if (records.Tables[t].data() == table.data()) {
            return records.Tags[t];
        }
    }
    // Every layout names one of the tables above; any other table lists nothing.
    static const TMakerTags none;
    return none;
}
