// SPDX-License-Identifier: MIT
#include "lumora/metadata/MakerNoteTables.h"

#include "lumora/metadata/MakerNoteFormatters.h"

#include <array>
#include <string_view>

namespace {

constexpr TTagRow row(std::uint16_t tagNo, std::string_view name, std::string_view caption = {},
                      std::string_view valueList = {}, TFormatter formatter = nullptr) {
    TTagRow result;
    result.TagNo = tagNo;
    result.Name = name;
    result.Caption = caption;
    result.ValueList = valueList;
    result.Formatter = formatter;
    return result;
}

// The value lists are kept as the cameras' documentation gave them, slips included: a list entry
// after a missing comma or written with "=" is never found, and that is what users have always seen.

constexpr std::array<TTagRow, 11> kNikon1{{
    row(0x0002, "FamilyID"),
    row(0x0003, "Quality", {},
        "1:Vga Basic,2:Vga Normal,3:Vga Fine,4:SXGA Basic,5:SXGA Normal,6:SXGA Fine10:2 Mpixel Basic,"
        "11:2 Mpixel Normal,12:2 Mpixel Fine,20:2 Mpixel High"),
    row(0x0004, "ColorMode", {}, "1:Color,2:Monochrome"),
    row(0x0005, "ImageAdjustment", {}, "0:Normal,1:Bright+,2:Bright-,3:Contrast+,4:Contrast-,5:Auto"),
    row(0x0006, "ISOSpeed", {}, "0:ISO80,2:ISO160,4:ISO320,5:ISO100"),
    row(0x0007, "WhiteBalance", {},
        "0:Auto,1:Preset,2:Daylight,3:Incandescense,4:Fluorescence,5:Cloudy,6:SpeedLight"),
    row(0x0008, "Focus"),
    row(0x0009, "Skip"),
    row(0x000A, "DigitalZoom"),
    row(0x000B, "Converter", {}, "0:Not used,1:Used"),
    row(0x0F00, "Skip"),
}};

constexpr std::array<TTagRow, 29> kNikon2{{
    row(0x0001, "FamilyID", "Family ID"),
    row(0x0002, "ISOSpeed", "ISO Speed"),
    row(0x0003, "ColorMode", "Color Mode"),
    row(0x0004, "Quality"),
    row(0x0005, "WhiteBalance", "White Balance"),
    row(0x0006, "ImageSharpening", "Image Sharpening"),
    row(0x0007, "FocusMode", "Focus Mode"),
    row(0x0008, "FlashSetting", "Flash Setting"),
    row(0x0009, "AutoFlashMode", "Auto Flash Mode"),
    row(0x000A, "Skip"),
    row(0x000B, "WhiteBiasValue", "White Bias Value"),
    row(0x000F, "DigitalZoom", "Digital Zoom"),
    row(0x0010, "Skip"),
    row(0x0011, "Skip"),
    row(0x0080, "ImageAdjustment", "Image Adjustment"),
    row(0x0081, "ImageAdjustment", "Image Adjustment"),
    row(0x0082, "Adapter"),
    row(0x0084, "LensInformation", "Lens information", {}, FormatNikonLens),
    row(0x0085, "ManualFocusDistance", "Manual Focus Distance"),
    row(0x0086, "DigitalZoom", "Digital Zoom"),
    row(0x0088, "FocusArea", "Focus Area"),
    row(0x0089, "Mode"),
    row(0x008D, "ColorMode", "Color Mode", {}, FormatNikonColourMode),
    row(0x008F, "SceneMode", "Scene Mode"),
    row(0x0092, "HueAdjustment", "Hue Adjustment"),
    row(0x0094, "Saturation"),
    row(0x0095, "NoiseReduction", "Noise Reduction"),
    row(0x00A7, "TotalShutterReleases ", "Total Shutter Releases "),
    row(0x0F00, "Skip"),
}};

constexpr std::array<TTagRow, 33> kOlympus{{
    row(0x0200, "SpecialMode"),
    row(0x0201, "JpegQual", {}, "1:SQ,2:HQ,3:SHQ,4:Raw"),
    row(0x0202, "Macro", {}, "0=Normal,1:Macro;"),
    row(0x0203, "Skip"),
    row(0x0204, "DigiZoom", "Digital Zoom Ratio"),
    row(0x0205, "Skip"),
    row(0x0206, "Skip"),
    row(0x0207, "Firmware"),
    row(0x0208, "PictInfo", "Picture Info"),
    row(0x0209, "CameraID", "Camera ID"),
    row(0x0F00, "Skip"),
    row(0x1004, "FlashMode", "Flash Mode"),
    row(0x1006, "Bracket"),
    row(0x100B, "FocusMode", "Focus Mode"),
    row(0x100C, "FocusDistance", "Focus Distance"),
    row(0x100D, "Zoom"),
    row(0x100E, "MacroFocus", "Macro Focus"),
    row(0x100F, "Sharpness"),
    row(0x1011, "ColorMatrix", "Color Matrix"),
    row(0x1012, "BlackLevel", "Black Level"),
    row(0x1015, "WhiteBalance", "White Balance"),
    row(0x1017, "RedBias", "Red Bias"),
    row(0x1018, "BlueBias", "Blue Bias"),
    row(0x101A, "SerialNumber"),
    row(0x1023, "FlashBias", "Flash Bias"),
    row(0x1029, "Contrast"),
    row(0x102A, "SharpnessFactor", "Sharpness Factor"),
    row(0x102B, "ColorControl", "Color Control"),
    row(0x102C, "ValidBits", "Valid Bits"),
    row(0x102D, "Coring", "Coring Filter"),
    row(0x102E, "FinalWidth", "Final Width"),
    row(0x102F, "FinalHeight", "Final Height"),
    row(0x1034, "CompressionRatio", "Compression Ratio"),
}};

constexpr std::array<TTagRow, 26> kCasio1{{
    row(0x0001, "RecordingMode", {}, "1:Single Shutter,2:Panorama,3:Night Scene,4:Portrait,5:Landscape"),
    row(0x0002, "Quality", {}, "1:Economy,2:Normal,3:Fine"),
    row(0x0003, "FocusingMode", {}, "2:Macro,3:Auto Focus,4:Manual Focus,5:Infinity"),
    row(0x0004, "FlashMode", {}, "1:Auto,2:On,3:Off,4:Red Eye Reduction"),
    row(0x0005, "FlashIntensity", {}, "11:Weak,13:Normal,15:Strong"),
    row(0x0006, "ObjectDistance"),
    row(0x0007, "WhiteBalance", {}, "1:Auto,2:Tungsten,3:Daylight,4:Fluorescent,5:Shade,129:Manual"),
    row(0x0008, "Skip"),
    row(0x0009, "Skip"),
    row(0x000A, "DigitalZoom", {}, "65536:Off,65537:2X Digital Zoom"),
    row(0x000B, "Sharpness", {}, "0:Normal,1:Soft,2:Hard"),
    row(0x000C, "Contrast", {}, "0:Normal,1:Low,2:High"),
    row(0x000D, "Saturation", {}, "0:Normal,1:Low,2:High"),
    row(0x000E, "Skip"),
    row(0x000F, "Skip"),
    row(0x0010, "Skip"),
    row(0x0011, "Skip"),
    row(0x0012, "Skip"),
    row(0x0013, "Skip"),
    row(0x0014, "CCDSensitivity", {}, "64:Normal,125:+1.0,250:+2.0,244:+3.0,80:Normal,100:High"),
    row(0x0015, "Skip"),
    row(0x0016, "Skip"),
    row(0x0017, "Skip"),
    row(0x0018, "Skip"),
    row(0x0019, "Skip"),
    row(0x001A, "Skip"),
}};

constexpr std::array<TTagRow, 45> kCasio2{{
    row(0x0002, "ThumbnailDimensions", "Thumbnail Dimensions"),
    row(0x0003, "ThumbnailSize", "Thumbnail Size"),
    row(0x0004, "ThumbnailOffset", "Thumbnail OffSet"),
    row(0x0008, "Quality", {}, "1:Fine,2:Super Fine"),
    row(0x0009, "ImageSize", {},
        "0:640 x 480,4:1600 x 1200,5:2048 x 1536,20:2288 x 1712,21:2592 x 1944,22:2304 x 1728,36:3008 x "
        "2008"),
    row(0x000D, "FocusMode", {}, "0:Normal,1:Macro"),
    row(0x0014, "IsoSensitivity", {}, "3:50,4:64,6:100,9:200"),
    row(0x0019, "WhiteBalance", {}, "0:Auto,1:Daylight,2:Shade,3:Tungsten,4:Fluorescent,5:Manual"),
    row(0x001D, "FocalLength", "Focal Length (.1 mm)"),
    row(0x001F, "Saturation", {}, "0:-1,1:Normal,2:+1"),
    row(0x0020, "Contrast", {}, "0:-1,1:Normal,2:+1"),
    row(0x0021, "Sharpness", {}, "0:-1,1:Normal,2:+1"),
    row(0x0E00, "PIM", "\tPrint Image Matching Info"),
    row(0x2000, "Skip"),
    row(0x2001, "Skip"),
    row(0x2002, "Skip"),
    row(0x2003, "Skip"),
    row(0x2011, "WhiteBalanceBias", "White Balance Bias"),
    row(0x2013, "Skip"),
    row(0x2012, "WhiteBalance", "White Balance", "0:Manual,1:Auto,4:Flash,12:Flash"),
    row(0x2021, "Skip"),
    row(0x2022, "ObjectDistance", "Object Distance (mm)"),
    row(0x2023, "Skip"),
    row(0x2031, "Skip"),
    row(0x2032, "Skip"),
    row(0x2033, "Skip"),
    row(0x2034, "FlashDistance", "Flash Distance"),
    row(0x3000, "RecordMode", "Record Mode", "2:Normal"),
    row(0x3001, "SelfTimer", "Self Timer", "0:Off,1:On"),
    row(0x3002, "Quality", {}, "1:Economy,2:Normal,3:Fine"),
    row(0x3003, "FocusMode", "Focus Mode", "1:Fixed,3:Auto Focus,6:Multi-Area Auto Focus"),
    row(0x3005, "Skip"),
    row(0x3006, "TimeZone", "Time Zone"),
    row(0x3007, "BestshotMode", "Bestshot Mode", "0:Off,1:On"),
    row(0x3011, "Skip"),
    row(0x3012, "Skip"),
    row(0x3013, "Skip"),
    row(0x3014, "CCDSensitivity", "CCD Sensitivity"),
    row(0x3015, "ColorMode", "Color Mode", "0:Off,1:On"),
    row(0x3016, "Enhancement", {}, "0:Off,1:On"),
    row(0x3017, "Filter", {}, "0:Off,1:On"),
    row(0x3018, "Skip"),
    row(0x3019, "Skip"),
    row(0x301A, "Skip"),
    row(0x301B, "Skip"),
}};

constexpr std::array<TTagRow, 18> kFuji{{
    row(0x0000, "Version"),
    row(0x1000, "Quality"),
    row(0x1001, "Sharpness", {}, "1:Soft,2:Soft,3:Normal,4:Hard,5:Hard"),
    row(0x1002, "WhiteBalance", {},
        "0:Auto,256:Daylight,512:Cloudy,768:DaylightColor-fluorescence,769:DaywhiteColor-fluorescence,"
        "770:White-fluorescence,1024:Incandenscense,3840:Custom white balance."),
    row(0x1003, "Color", {}, "0:Normal,256:High,512:Low"),
    row(0x1004, "Tone", {}, "0:Normal,256:High,512:Low"),
    row(0x1010, "FlashMode", {}, "0:Auto,1:On,2:Off,3:Red-eye reduction"),
    row(0x1011, "FlashStrength"),
    row(0x1020, "Macro", {}, "0:Off,1:On"),
    row(0x1021, "Focusmode", {}, "0:Auto Focus,1:Manual Focus"),
    row(0x1030, "SlowSync", {}, "0:Off,1:On"),
    row(0x1031, "PictureMode", {},
        "0:Auto,1:Portrait scene,2:Landscape scene,4:Sports scene,5:Night scene,6:Program AE,"
        "256:Aperture prior AE,512:Shutter prior AE,768:Manual exposure"),
    row(0x1032, "Skip"),
    row(0x1100, "ContTake/Bracket", {}, "0:Off,1:On"),
    row(0x1200, "Skip"),
    row(0x1300, "BlurWarning", {}, "0:No blur warning,1:Blur warning"),
    row(0x1301, "FocusWarning", {}, "0:Auto Focus good,1:Out of focus"),
    row(0x1302, "AEWarning", {}, "0:AE good,1:Over exposure"),
}};

constexpr std::array<TTagRow, 16> kCanon{{
    row(0x0000, "Skip"),
    row(0x0001, "ExposureInfo1", {}, {}, FormatCanonCameraSettings),
    row(0x0002, "Skip"),
    row(0x0003, "Skip"),
    row(0x0004, "ExposureInfo2", {}, {}, FormatCanonShotInfo),
    row(0x0006, "ImageType"),
    row(0x0007, "FirmwareVersion"),
    row(0x0008, "ImageNumber"),
    row(0x0009, "OwnerName"),
    row(0x000A, "Skip"),
    row(0x000B, "Skip"),
    row(0x000C, "CameraSerialNumber"),
    row(0x000D, "Skip"),
    row(0x000E, "Skip"),
    row(0x000F, "CustomFunctions", {}, {}, FormatCanonCustomFunctions),
    row(0x0010, "Skip"),
}};

constexpr std::array<TTagRow, 12> kSeiko{{
    row(0x0200, "Special Mode"),
    row(0x0201, "JpegQuality"),
    row(0x0202, "Macro"),
    row(0x0203, "Skip"),
    row(0x0204, "DigiZoom"),
    row(0x0209, "CameraID"),
    row(0x020A, "Comments"),
    row(0x020B, "Width"),
    row(0x020C, "Height"),
    row(0x020D, "SoftRelease"),
    row(0x0300, "??"),
    row(0x0F00, "skip"),
}};

constexpr std::array<TTagRow, 6> kSanyo{{
    row(0x0200, "Special Mode"),
    row(0x0201, "JpegQuality"),
    row(0x0202, "Macro"),
    row(0x0203, "Skip"),
    row(0x0204, "DigiZoom"),
    row(0x0F00, "DataDump"),
}};

constexpr std::array<TTagRow, 2> kMinolta{{
    row(0x0000, "ModelID"),
    row(0x0E00, "PIMdata"),
}};

} // namespace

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
