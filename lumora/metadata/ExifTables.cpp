// SPDX-License-Identifier: MIT
#include "lumora/metadata/ExifTables.h"

#include "lumora/metadata/ValueRendering.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <string>
#include <vector>

namespace {

// Sorted by tag number (checked below) except the closing "Unknown" row.
constexpr std::array<TTagRow, 251> kStandardRows{{
    {.TagNo = 0x0001, .Name = "InteroperabilityIndex"},
    {.TagNo = 0x0002, .Name = "InteroperabilityVersion"},
    {.TagNo = 0x000B, .Name = "ACDComment"},
    {.TagNo = 0x00FE, .Name = "NewSubfileType"},
    {.TagNo = 0x00FF, .Name = "SubfileType"},
    {.TagNo = 0x0100, .Name = "ImageWidth"},
    {.TagNo = 0x0101, .Name = "ImageLength"},
    {.TagNo = 0x0102, .Name = "BitsPerSample"},
    {.TagNo = 0x0103, .Name = "Compression", .ValueList = "6:Jpeg,3:Uncompressed,1:TIFF"},
    {.TagNo = 0x0106, .Name = "PhotometricInterpretation", .ValueList = "1:Monochrome, 2:RGB, 6:YCbCr"},
    {.TagNo = 0x010A, .Name = "FillOrder"},
    {.TagNo = 0x010D, .Name = "DocumentName"},
    {.TagNo = 0x010E, .Name = "ImageDescription"},
    {.TagNo = 0x010F, .Name = "Make"},
    {.TagNo = 0x0110, .Name = "Model"},
    {.TagNo = 0x0111, .Name = "StripOffsets"},
    {.TagNo = 0x0112,
     .Name = "Orientation",
     .ValueList = "1:Normal,3:Rotated 180°,6:CounterClockwise 90°,8:Clockwise 90°"},
    {.TagNo = 0x0115, .Name = "SamplesPerPixel"},
    {.TagNo = 0x0116, .Name = "RowsPerStrip"},
    {.TagNo = 0x0117, .Name = "StripByteCounts"},
    {.TagNo = 0x0118, .Name = "MinSampleValue"},
    {.TagNo = 0x0119, .Name = "MaxSampleValue"},
    {.TagNo = 0x011A, .Name = "XResolution", .Pattern = "%5.2f"},
    {.TagNo = 0x011B, .Name = "YResolution", .Pattern = "%5.2f"},
    {.TagNo = 0x011C, .Name = "PlanarConfiguration"},
    {.TagNo = 0x011D, .Name = "PageName"},
    {.TagNo = 0x011E, .Name = "XPosition"},
    {.TagNo = 0x011F, .Name = "YPosition"},
    {.TagNo = 0x0120, .Name = "FreeOffsets"},
    {.TagNo = 0x0121, .Name = "FreeByteCounts"},
    {.TagNo = 0x0122, .Name = "GrayReponseUnit"},
    {.TagNo = 0x0123, .Name = "GrayReponseCurve"},
    {.TagNo = 0x0124, .Name = "T4Options"},
    {.TagNo = 0x0125, .Name = "T6Options"},
    {.TagNo = 0x0128, .Name = "ResolutionUnit", .ValueList = "1:None Specified,2:Inch,3:Centimeter"},
    {.TagNo = 0x0129, .Name = "PageNumber"},
    {.TagNo = 0x012D, .Name = "TransferFunction"},
    {.TagNo = 0x0131, .Name = "Software"},
    {.TagNo = 0x0132, .Name = "DateTime"},
    {.TagNo = 0x013B, .Name = "Artist"},
    {.TagNo = 0x013C, .Name = "HostComputer"},
    {.TagNo = 0x013D, .Name = "Predictor"},
    {.TagNo = 0x013E, .Name = "WhitePoint"},
    {.TagNo = 0x013F, .Name = "PrimaryChromaticities"},
    {.TagNo = 0x0140, .Name = "ColorMap"},
    {.TagNo = 0x0141, .Name = "HalfToneHints"},
    {.TagNo = 0x0142, .Name = "TileWidth"},
    {.TagNo = 0x0143, .Name = "TileLength"},
    {.TagNo = 0x0144, .Name = "TileOffsets"},
    {.TagNo = 0x0145, .Name = "TileByteCounts"},
    {.TagNo = 0x014A, .Name = "SubIFDs"},
    {.TagNo = 0x014C, .Name = "InkSet"},
    {.TagNo = 0x014D, .Name = "InkNames"},
    {.TagNo = 0x014E, .Name = "NumberOfInks"},
    {.TagNo = 0x0150, .Name = "DotRange"},
    {.TagNo = 0x0151, .Name = "TargetPrinter"},
    {.TagNo = 0x0152, .Name = "ExtraSample"},
    {.TagNo = 0x0153, .Name = "SampleFormat"},
    {.TagNo = 0x0154, .Name = "SMinSampleValue"},
    {.TagNo = 0x0155, .Name = "SMaxSampleValue"},
    {.TagNo = 0x0156, .Name = "TransferRange"},
    {.TagNo = 0x0157, .Name = "ClipPath"},
    {.TagNo = 0x0158, .Name = "XClipPathUnits"},
    {.TagNo = 0x0159, .Name = "YClipPathUnits"},
    {.TagNo = 0x015A, .Name = "Indexed"},
    {.TagNo = 0x015B, .Name = "JPEGTables"},
    {.TagNo = 0x015F, .Name = "OPIProxy"},
    {.TagNo = 0x0200, .Name = "JPEGProc"},
    {.TagNo = 0x0201, .Name = "JPEGInterchangeFormat"},
    {.TagNo = 0x0202, .Name = "JPEGInterchangeFormatLength"},
    {.TagNo = 0x0203, .Name = "JPEGRestartInterval"},
    {.TagNo = 0x0205, .Name = "JPEGLosslessPredictors"},
    {.TagNo = 0x0206, .Name = "JPEGPointTransforms"},
    {.TagNo = 0x0207, .Name = "JPEGQTables"},
    {.TagNo = 0x0208, .Name = "JPEGDCTables"},
    {.TagNo = 0x0209, .Name = "JPEGACTables"},
    {.TagNo = 0x0211, .Name = "YCbCrCoefficients"},
    {.TagNo = 0x0212, .Name = "YCbCrSubSampling"},
    {.TagNo = 0x0213, .Name = "YCbCrPositioning", .ValueList = "1:Centered,2:Co-sited"},
    {.TagNo = 0x0214, .Name = "ReferenceBlackWhite"},
    {.TagNo = 0x02BC, .Name = "ExtensibleMetadataPlatform"},
    {.TagNo = 0x0301, .Name = "Gamma"},
    {.TagNo = 0x0302, .Name = "ICCProfileDescriptor"},
    {.TagNo = 0x0303, .Name = "SRGBRenderingIntent"},
    {.TagNo = 0x0304, .Name = "ImageTitle"},
    {.TagNo = 0x1000, .Name = "RelatedImageFileFormat"},
    {.TagNo = 0x1001, .Name = "RelatedImageWidth"},
    {.TagNo = 0x1002, .Name = "RelatedImageHeight"},
    {.TagNo = 0x5001, .Name = "ResolutionXUnit"},
    {.TagNo = 0x5002, .Name = "ResolutionYUnit"},
    {.TagNo = 0x5003, .Name = "ResolutionXLengthUnit"},
    {.TagNo = 0x5004, .Name = "ResolutionYLengthUnit"},
    {.TagNo = 0x5005, .Name = "PrintFlags"},
    {.TagNo = 0x5006, .Name = "PrintFlagsVersion"},
    {.TagNo = 0x5007, .Name = "PrintFlagsCrop"},
    {.TagNo = 0x5008, .Name = "PrintFlagsBleedWidth"},
    {.TagNo = 0x5009, .Name = "PrintFlagsBleedWidthScale"},
    {.TagNo = 0x500A, .Name = "HalftoneLPI"},
    {.TagNo = 0x500B, .Name = "HalftoneLPIUnit"},
    {.TagNo = 0x500C, .Name = "HalftoneDegree"},
    {.TagNo = 0x500D, .Name = "HalftoneShape"},
    {.TagNo = 0x500E, .Name = "HalftoneMisc"},
    {.TagNo = 0x500F, .Name = "HalftoneScreen"},
    {.TagNo = 0x5010, .Name = "JPEGQuality"},
    {.TagNo = 0x5011, .Name = "GridSize"},
    {.TagNo = 0x5012, .Name = "ThumbnailFormat"},
    {.TagNo = 0x5013, .Name = "ThumbnailWidth"},
    {.TagNo = 0x5014, .Name = "ThumbnailHeight"},
    {.TagNo = 0x5015, .Name = "ThumbnailColorDepth"},
    {.TagNo = 0x5016, .Name = "ThumbnailPlanes"},
    {.TagNo = 0x5017, .Name = "ThumbnailRawBytes"},
    {.TagNo = 0x5018, .Name = "ThumbnailSize"},
    {.TagNo = 0x5019, .Name = "ThumbnailCompressedSize"},
    {.TagNo = 0x501A, .Name = "ColorTransferFunction"},
    {.TagNo = 0x501B, .Name = "ThumbnailData"},
    {.TagNo = 0x5020, .Name = "ThumbnailImageWidth"},
    {.TagNo = 0x5021, .Name = "ThumbnailImageHeight"},
    {.TagNo = 0x5022, .Name = "ThumbnailBitsPerSample"},
    {.TagNo = 0x5023, .Name = "ThumbnailCompression"},
    {.TagNo = 0x5024, .Name = "ThumbnailPhotometricInterp"},
    {.TagNo = 0x5025, .Name = "ThumbnailImageDescription"},
    {.TagNo = 0x5026, .Name = "ThumbnailEquipMake"},
    {.TagNo = 0x5027, .Name = "ThumbnailEquipModel"},
    {.TagNo = 0x5028, .Name = "ThumbnailStripOffsets"},
    {.TagNo = 0x5029, .Name = "ThumbnailOrientation"},
    {.TagNo = 0x502A, .Name = "ThumbnailSamplesPerPixel"},
    {.TagNo = 0x502B, .Name = "ThumbnailRowsPerStrip"},
    {.TagNo = 0x502C, .Name = "ThumbnailStripBytesCount"},
    {.TagNo = 0x502D, .Name = "ThumbnailResolutionX"},
    {.TagNo = 0x502E, .Name = "ThumbnailResolutionY"},
    {.TagNo = 0x502F, .Name = "ThumbnailPlanarConfig"},
    {.TagNo = 0x5030, .Name = "ThumbnailResolutionUnit"},
    {.TagNo = 0x5031, .Name = "ThumbnailTransferFunction"},
    {.TagNo = 0x5032, .Name = "ThumbnailSoftwareUsed"},
    {.TagNo = 0x5033, .Name = "ThumbnailDateTime"},
    {.TagNo = 0x5034, .Name = "ThumbnailArtist"},
    {.TagNo = 0x5035, .Name = "ThumbnailWhitePoint"},
    {.TagNo = 0x5036, .Name = "ThumbnailPrimaryChromaticities"},
    {.TagNo = 0x5037, .Name = "ThumbnailYCbCrCoefficients"},
    {.TagNo = 0x5038, .Name = "ThumbnailYCbCrSubsampling"},
    {.TagNo = 0x5039, .Name = "ThumbnailYCbCrPositioning"},
    {.TagNo = 0x503A, .Name = "ThumbnailRefBlackWhite"},
    {.TagNo = 0x503B, .Name = "ThumbnailCopyRight"},
    {.TagNo = 0x5090, .Name = "LuminanceTable"},
    {.TagNo = 0x5091, .Name = "ChrominanceTable"},
    {.TagNo = 0x5100, .Name = "FrameDelay"},
    {.TagNo = 0x5101, .Name = "LoopCount"},
    {.TagNo = 0x5110, .Name = "PixelUnit"},
    {.TagNo = 0x5111, .Name = "PixelPerUnitX"},
    {.TagNo = 0x5112, .Name = "PixelPerUnitY"},
    {.TagNo = 0x5113, .Name = "PaletteHistogram"},
    {.TagNo = 0x800D, .Name = "ImageID"},
    {.TagNo = 0x80E3, .Name = "Matteing"},
    {.TagNo = 0x80E4, .Name = "DataType"},
    {.TagNo = 0x80E5, .Name = "ImageDepth"},
    {.TagNo = 0x80E6, .Name = "TileDepth"},
    {.TagNo = 0x828D, .Name = "CFARepeatPatternDim"},
    {.TagNo = 0x828E, .Name = "CFAPattern"},
    {.TagNo = 0x828F, .Name = "BatteryLevel"},
    {.TagNo = 0x8298, .Name = "Copyright"},
    {.TagNo = 0x829A, .Name = "ExposureTime", .Pattern = "%s sec"},
    {.TagNo = 0x829D, .Name = "FNumber", .Pattern = "F%0.1f"},
    {.TagNo = 0x83BB, .Name = "IPTC/NAA", .Caption = "IPTC/NAA"},
    {.TagNo = 0x84E3, .Name = "IT8RasterPadding"},
    {.TagNo = 0x84E5, .Name = "IT8ColorTable"},
    {.TagNo = 0x8649, .Name = "ImageResourceInformation"},
    {.TagNo = 0x8769, .Name = "ExifOffset"},
    {.TagNo = 0x8773, .Name = "InterColorProfile"},
    {.TagNo = 0x8822,
     .Name = "ExposureProgram",
     .ValueList = "0:Unidentified,1:Manual,2:Normal,3:Aperture priority,4:Shutter "
                  "priority,5:Creative(slow),6:Action(high-speed),7:Portrait mode,8:Landscape mode"},
    {.TagNo = 0x8824, .Name = "SpectralSensitivity"},
    {.TagNo = 0x8825, .Name = "GPSInfo"},
    {.TagNo = 0x8827, .Name = "ISOSpeedRatings"},
    {.TagNo = 0x8828, .Name = "OECF"},
    {.TagNo = 0x8829, .Name = "Interlace"},
    {.TagNo = 0x882A, .Name = "TimeZoneOffset"},
    {.TagNo = 0x882B, .Name = "SelfTimerMode"},
    {.TagNo = 0x9000, .Name = "ExifVersion"},
    {.TagNo = 0x9003, .Name = "DateTimeOriginal"},
    {.TagNo = 0x9004, .Name = "DateTimeDigitized"},
    {.TagNo = 0x9101, .Name = "ComponentsConfiguration", .Formatter = FormatComponentsConfig},
    {.TagNo = 0x9102, .Name = "CompressedBitsPerPixel"},
    {.TagNo = 0x9201, .Name = "ShutterSpeedValue", .Formatter = FormatShutterSpeed},
    {.TagNo = 0x9202, .Name = "ApertureValue", .Pattern = "F%0.1f"},
    {.TagNo = 0x9203, .Name = "BrightnessValue"},
    {.TagNo = 0x9204, .Name = "ExposureBiasValue"},
    {.TagNo = 0x9205, .Name = "MaxApertureValue", .Pattern = "F%0.1f"},
    {.TagNo = 0x9206, .Name = "SubjectDistance"},
    {.TagNo = 0x9207,
     .Name = "MeteringMode",
     .ValueList = "0:Unknown,1:Average,2:Center,3:Spot,4:MultiSpot,5:MultiSegment,6:Partial"},
    {.TagNo = 0x9208,
     .Name = "LightSource",
     .ValueList = "0:Unidentified,1:Daylight,2:Fluorescent,3:Tungsten,10:Flash,17:Std A,18:Std B,19:Std C"},
    {.TagNo = 0x9209, .Name = "Flash", .Formatter = FormatFlash},
    {.TagNo = 0x920A, .Name = "FocalLength", .Pattern = "%5.2f mm"},
    {.TagNo = 0x920B, .Name = "FlashEnergy"},
    {.TagNo = 0x920C, .Name = "SpatialFrequencyResponse"},
    {.TagNo = 0x920D, .Name = "Noise"},
    {.TagNo = 0x920E, .Name = "FocalPlaneXResolution"},
    {.TagNo = 0x920F, .Name = "FocalPlaneYResolution"},
    {.TagNo = 0x9210,
     .Name = "FocalPlaneResolutionUnit",
     .ValueList = "1:None Specified,2:Inch,3:Centimeter"},
    {.TagNo = 0x9211, .Name = "ImageNumber"},
    {.TagNo = 0x9212, .Name = "SecurityClassification"},
    {.TagNo = 0x9213, .Name = "ImageHistory"},
    {.TagNo = 0x9214, .Name = "SubjectLocation"},
    {.TagNo = 0x9215, .Name = "ExposureIndex"},
    {.TagNo = 0x9216, .Name = "TIFF/EPStandardID"},
    {.TagNo = 0x9217, .Name = "SensingMethod"},
    {.TagNo = 0x923F, .Name = "StoNits"},
    {.TagNo = 0x927C, .Name = "MakerNote"},
    {.TagNo = 0x9286, .Name = "UserComment", .Formatter = FormatUserComment},
    {.TagNo = 0x9290, .Name = "SubSecTime"},
    {.TagNo = 0x9291, .Name = "SubSecTimeOriginal"},
    {.TagNo = 0x9292, .Name = "SubSecTimeDigitized"},
    {.TagNo = 0x953C, .Name = "ImageSourceData"},
    {.TagNo = 0x9C9B, .Name = "Title", .Formatter = Format16BitText},
    {.TagNo = 0x9C9C, .Name = "Comments", .Formatter = Format16BitText},
    {.TagNo = 0x9C9D, .Name = "Author", .Formatter = Format16BitText},
    {.TagNo = 0x9C9E, .Name = "Keywords", .Formatter = Format16BitText},
    {.TagNo = 0x9C9F, .Name = "Subject", .Formatter = Format16BitText},
    {.TagNo = 0xA000, .Name = "FlashPixVersion"},
    {.TagNo = 0xA001, .Name = "ColorSpace", .ValueList = "0:sBW,1:sRGB"},
    {.TagNo = 0xA002, .Name = "ExifImageWidth"},
    {.TagNo = 0xA003, .Name = "ExifImageLength"},
    {.TagNo = 0xA004, .Name = "RelatedSoundFile"},
    {.TagNo = 0xA005, .Name = "InteroperabilityOffset"},
    {.TagNo = 0xA20B, .Name = "FlashEnergy"},
    {.TagNo = 0xA20C, .Name = "SpatialFrequencyResponse"},
    {.TagNo = 0xA20E, .Name = "FocalPlaneXResolution"},
    {.TagNo = 0xA20F, .Name = "FocalPlaneYResolution"},
    {.TagNo = 0xA210,
     .Name = "FocalPlaneResolutionUnit",
     .ValueList = "1:None Specified,2:Inch,3:Centimeter"},
    {.TagNo = 0xA211, .Name = "ImageNumber"},
    {.TagNo = 0xA212, .Name = "SecurityClassification"},
    {.TagNo = 0xA213, .Name = "ImageHistory"},
    {.TagNo = 0xA214, .Name = "SubjectLocation"},
    {.TagNo = 0xA215, .Name = "ExposureIndex"},
    {.TagNo = 0xA216, .Name = "TIFF/EPStandardID", .Caption = "TIFF/EPStandardID"},
    {.TagNo = 0xA217,
     .Name = "SensingMethod",
     .ValueList = "0:Unknown,1:MonochromeArea,2:OneChipColorArea,3:TwoChipColorArea,4:ThreeChipColorArea,5:"
                  "ColorSequentialArea,6:MonochromeLinear,7:TriLinear,8:ColorSequentialLinear"},
    {.TagNo = 0xA300, .Name = "FileSource", .ValueList = "1:Unknown,3:Digital Still Camera"},
    {.TagNo = 0xA301, .Name = "SceneType", .ValueList = "0:Unknown,1:Directly Photographed"},
    {.TagNo = 0xA302, .Name = "CFAPattern"},
    {.TagNo = 0xA401, .Name = "CustomRendered", .ValueList = "0:Normal process,1:Custom process"},
    {.TagNo = 0xA402, .Name = "ExposureMode", .ValueList = "0:Auto,1:Manual,2:Auto bracket"},
    {.TagNo = 0xA403, .Name = "WhiteBalance", .ValueList = "0:Auto,1:Manual"},
    {.TagNo = 0xA404, .Name = "DigitalZoomRatio"},
    {.TagNo = 0xA405,
     .Name = "FocalLengthin35mmFilm",
     .Caption = "Focal Length in 35mm Film",
     .Pattern = "%5.2f mm"},
    {.TagNo = 0xA406,
     .Name = "SceneCaptureType",
     .ValueList = "0:Standard,1:Landscape,2:Portrait,3:Night scene"},
    {.TagNo = 0xA407,
     .Name = "GainControl",
     .ValueList = "0:None,1:Low gain up,2:High gain up,3:Low gain down,4:High gain down"},
    {.TagNo = 0xA408, .Name = "Contrast", .ValueList = "0:Normal,1:Soft,2:Hard"},
    {.TagNo = 0xA409, .Name = "Saturation", .ValueList = "0:Normal,1:Low,2:High"},
    {.TagNo = 0xA40A, .Name = "Sharpness", .ValueList = "0:Normal,1:Soft,2:Hard"},
    {.TagNo = 0xA40B, .Name = "DeviceSettingDescription"},
    {.TagNo = 0xA40C,
     .Name = "SubjectDistanceRange",
     .ValueList = "0:Unknown,1:Macro,2:Close view,3:Distant view"},
    {.TagNo = 0xA420, .Name = "ImageUniqueID", .ValueList = "0:Close view,1:Distant view"},
    {.TagNo = 0x0000, .Name = "Unknown"},
}};

// The GPS table has no closing "Unknown" row of its own. Its tag numbers run from 0 to 30 and
// equal the row indexes (checked below), so LookupStandardTag reaches a GPS row by indexing and
// answers any larger number with the standard table's last row.
constexpr std::array<TTagRow, 31> kGpsRows{{
    {.TagNo = 0x0000, .Name = "GPSVersionID"},
    {.TagNo = 0x0001, .Name = "GPSLatitudeRef"},
    {.TagNo = 0x0002, .Name = "GPSLatitude", .Formatter = FormatCoordinate},
    {.TagNo = 0x0003, .Name = "GPSLongitudeRef"},
    {.TagNo = 0x0004, .Name = "GPSLongitude", .Formatter = FormatCoordinate},
    {.TagNo = 0x0005, .Name = "GPSAltitudeRef", .ValueList = "0:Sealevel"},
    {.TagNo = 0x0006, .Name = "GPSAltitude"},
    {.TagNo = 0x0007, .Name = "GPSTimeStamp", .Formatter = FormatTimeStamp},
    {.TagNo = 0x0008, .Name = "GPSSatellites"},
    {.TagNo = 0x0009, .Name = "GPSStatus"},
    {.TagNo = 0x000A, .Name = "GPSMeasureMode"},
    {.TagNo = 0x000B, .Name = "GPSDOP"},
    {.TagNo = 0x000C, .Name = "GPSSpeedRef"},
    {.TagNo = 0x000D, .Name = "GPSSpeed"},
    {.TagNo = 0x000E, .Name = "GPSTrackRef"},
    {.TagNo = 0x000F, .Name = "GPSTrack"},
    {.TagNo = 0x0010, .Name = "GPSImageDirectionRef"},
    {.TagNo = 0x0011, .Name = "GPSImageDirection"},
    {.TagNo = 0x0012, .Name = "GPSMapDatum"},
    {.TagNo = 0x0013, .Name = "GPSDestLatitudeRef"},
    {.TagNo = 0x0014, .Name = "GPSDestLatitude", .Formatter = FormatCoordinate},
    {.TagNo = 0x0015, .Name = "GPSDestLongitudeRef"},
    {.TagNo = 0x0016, .Name = "GPSDestLongitude", .Formatter = FormatCoordinate},
    {.TagNo = 0x0017, .Name = "GPSDestBearingkRef"},
    {.TagNo = 0x0018, .Name = "GPSDestBearing"},
    {.TagNo = 0x0019, .Name = "GPSDestDistanceRef"},
    {.TagNo = 0x001A, .Name = "GPSDestDistance"},
    {.TagNo = 0x001B, .Name = "GPSProcessingMode"},
    {.TagNo = 0x001C, .Name = "GPSAreaInformation"},
    {.TagNo = 0x001D, .Name = "GPSDateStamp"},
    {.TagNo = 0x001E, .Name = "GPSDifferential"},
}};

// Compares each neighbouring pair among all rows but the last. The loop stops at i + 1 == size, so
// it never compares the "Unknown" row, whose number 0 would break the order. Strictly rising
// numbers also rule out duplicates, so each number gets exactly one slot in the hash index of
// TCompletedTables.
constexpr bool standardRowsSorted() {
    for (std::size_t i = 1; i + 1 < kStandardRows.size(); ++i) {
        // Because the test is >= rather than >, an equal neighbour fails as well as a falling one;
        // two rows both numbered 0x920B would stop compilation.
        if (kStandardRows[i - 1].TagNo >= kStandardRows[i].TagNo) {
            return false;
        }
    }
    // The closing row must carry number 0, because FindStandard and LookupStandardTag hand back
    // Standard.back() for any number they do not find.
    return kStandardRows.back().TagNo == 0;
}
// Evaluated at compile time, so an out-of-order edit to kStandardRows fails the build rather than
// giving wrong lookups at run time.
static_assert(standardRowsSorted(), "the standard table lists each number once, in order");

// Each row's number must equal its position: row 5 must hold 0x0005. A row inserted or dropped in
// the middle shifts every later position and fails the check.
constexpr bool gpsRowsIndexed() {
    for (std::size_t i = 0; i < kGpsRows.size(); ++i) {
        if (kGpsRows[i].TagNo != i) {
            return false;
        }
    }
    return true;
}
static_assert(gpsRowsIndexed(), "GPS tag numbers are the row indexes");

// The records of both tables with their captions completed; built once, on first use. Records refer to
// the derived captions, so those are kept here for the program's lifetime (a deque never moves them).
struct TCompletedTables {
    // Declared before Standard and Gps, so it is constructed before them. Members are initialised
    // in declaration order, and complete(), called from their initialisers, appends to this deque;
    // moving this field below them would use it before it exists.
    std::deque<std::string> DerivedCaptions;
    // One record per row of kStandardRows, in the same order and count. A row index taken from
    // mIndex therefore indexes here directly, and back() is the "Unknown" record.
    std::vector<TTagEntry> Standard;
    // One record per GPS row, so a record's position equals its tag number, as gpsRowsIndexed
    // guarantees.
    std::vector<TTagEntry> Gps;

    // When the body runs, mIndex (declared after the vectors) has already been initialised through
    // TSlot's member defaults, so every slot holds kNoRow and counts as empty.
    TCompletedTables() : Standard(complete(kStandardRows)), Gps(complete(kGpsRows)) {
        // Indexes every row except the closing "Unknown" one. Tag 0 is therefore absent from the
        // index and falls through to Standard.back() in FindStandard, which is that same row.
        for (std::size_t i = 0; i + 1 < kStandardRows.size(); ++i) {
            std::size_t slot = slotOf(kStandardRows[i].TagNo);
            // Linear probing: when a slot is taken, the row moves on to the next one, wrapping
            // from 1023 to 0. With 250 rows in 1024 slots an empty slot always remains, so the
            // loop ends.
            while (mIndex[slot].Row != kNoRow) {
                slot = (slot + 1) % kSlots;
            }
            // The stored row index is below 251, so it fits std::uint16_t and never equals kNoRow.
            // A filled slot is therefore never mistaken for an empty one.
            mIndex[slot] = {kStandardRows[i].TagNo, static_cast<std::uint16_t>(i)};
        }
    }

    /// The record of a standard tag number; "Unknown" for any other. Every directory entry looks its row
    /// up here: an open hash table of 4 KiB finds it in one or two probes, where a binary search of the
    /// table took eight.
    [[nodiscard]] const TTagEntry& FindStandard(std::uint16_t tagNo) const {
        // Follows the same probe sequence as insertion, starting at slotOf(tagNo). Reaching an
        // empty slot proves the number was never inserted, since insertion would have filled that
        // slot first. Slots are never cleared, so a chain has no gaps.
        for (std::size_t slot = slotOf(tagNo); mIndex[slot].Row != kNoRow; slot = (slot + 1) % kSlots) {
            // Slots further along a chain can hold other numbers that hashed to the same start, so
            // the stored TagNo must be compared, not just the slot's occupancy.
            if (mIndex[slot].TagNo == tagNo) {
                return Standard[mIndex[slot].Row];
            }
        }
        // Also the answer for tag 0 and for any number missing from kStandardRows.
        return Standard.back();
    }

private:
    // 1024 = 2^10, matching the ten bits slotOf keeps, so every slot it returns is in range. With
    // a 32-bit unsigned the product wraps modulo 2^32. Tag 0x0001 gives 0x9E3779B1 >> 22 = 632.
    // Tag 0x0002 gives 0x13C6EF362, which wraps to 0x3C6EF362, and >> 22 gives 241.
    static constexpr std::size_t kSlots = 1024;
    // Real row values are below 251, so 0xFFFF can only mean an empty slot.
    static constexpr std::uint16_t kNoRow = 0xFFFF;
    // The slot keeps the tag number next to the row so a probe can tell its own number from
    // another that started at the same slot.
    struct TSlot {
        std::uint16_t TagNo = 0;
        std::uint16_t Row = kNoRow;
    };
    // The top ten bits of a multiplicative hash spread the table's numbers with at most three probes.
    static std::size_t slotOf(std::uint16_t tagNo) { return (tagNo * 0x9E3779B1u) >> 22; }

    // The empty braces give each slot TagNo 0 and Row kNoRow through TSlot's member defaults; the
    // constructor body then fills 250 of the 1024 slots.
    std::array<TSlot, kSlots> mIndex{};

    // Turns each row into a record through EntryFromRow and returns the records in input order, so
    // record positions match row positions. For example, the row "ExposureTime" has no Caption, so
    // its record gets SplitCaption("ExposureTime"); the row "IPTC/NAA" keeps the caption it gives.
    std::vector<TTagEntry> complete(std::span<const TTagRow> rows) {
        std::vector<TTagEntry> records;
        records.reserve(rows.size());
        for (const TTagRow& row : rows) {
            TTagEntry record = EntryFromRow(row);
            // Only rows without a Caption get a derived one; a given caption, such as "Focal
            // Length in 35mm Film" for 0xA405, is left as it is.
            if (record.Caption.empty()) {
                // Assigned from the deque element that emplace_back returns, not from the
                // temporary SplitCaption result, so the record is tied to storage that outlives
                // this call.
                record.Caption = DerivedCaptions.emplace_back(SplitCaption(record.Name));
            }
            records.push_back(std::move(record));
        }
        return records;
    }
};

// A function-local static is built on the first call and only once; C++ makes concurrent first
// calls wait for that single construction. Later calls return the same object, so references into
// it stay valid for the program's lifetime.
const TCompletedTables& completedTables() {
    static const TCompletedTables tables;
    return tables;
}

// The size test comes first, so std::equal with three iterators never reads past the end of b.
// Each char is cast to unsigned char before std::tolower, whose argument must be representable as
// unsigned char or be EOF. The comparison follows the current C locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Returns a view of a constexpr array with static storage, so the span never dangles. These raw
// rows lack the derived captions that LookupStandardTag's records carry.
std::span<const TTagRow> StandardTagTable() {
    return kStandardRows;
}

// Same as the standard table: a view of static rows, without derived captions, positions equal to
// tag numbers.
std::span<const TTagRow> GpsTagTable() {
    return kGpsRows;
}

// Gps directories index the GPS records directly, while Main and Thumbnail share the hash-indexed
// standard table. Tag 0x0002 gives GPSLatitude for Gps but InteroperabilityVersion for Main; tag
// 0x0040 gives "Unknown" for Gps. Tag 0 gives GPSVersionID for Gps but "Unknown" for the other
// kinds.
const TTagEntry& LookupStandardTag(std::uint16_t tagNo, TDirKind kind) {
    const TCompletedTables& tables = completedTables();
    // The GPS table has no closing "Unknown" row, so GPS numbers above 30 borrow the standard one.
    const TTagEntry& unknown = tables.Standard.back();
    if (kind == TDirKind::Gps) {
        return tagNo < tables.Gps.size() ? tables.Gps[tagNo] : unknown;
    }
    return tables.FindStandard(tagNo);
}

// A linear search in table order over all 251 records, including "Unknown". Where names repeat,
// the lower tag number wins: "FlashEnergy" or "flashenergy" gives 0x920B, never 0xA20B. An
// unmatched name returns the last record, just as asking for "Unknown" does.
const TTagEntry& StandardTagByName(std::string_view name) {
    const std::vector<TTagEntry>& standard = completedTables().Standard;
    const auto it = std::find_if(standard.begin(), standard.end(), [name](const TTagEntry& record) {
        return equalsIgnoreCase(record.Name, name);
    });
    return it != standard.end() ? *it : standard.back();
}
