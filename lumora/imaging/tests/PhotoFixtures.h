// SPDX-License-Identifier: MIT
#pragma once

// Photo files of the formats beside JPEG for the tests of everything that shows or writes pictures: a
// TIFF-structured camera raw file with a real JPEG preview, and the small HEIF files of the imaging
// tests' data folder.

#include "lumora/imaging/JpegEncoder.h"
#include "lumora/metadata/tests/ContainerBuilder.h"

#include <QColor>
#include <QImage>
#include <filesystem>
#include <string>

namespace photofixture {

inline const std::filesystem::path kImagingData = std::filesystem::path(LUMORA_IMAGING_TESTDATA);
/// 64 x 32 as stored (red left, blue right); libheif leaves it so (its Exif orientation 6 is not applied).
inline const std::filesystem::path kHeicExifOnly = kImagingData / "exif-orientation-only.heic";
/// 64 x 32 as stored with an irot quarter turn and Exif orientation 6: 32 x 64 upright, red on top.
inline const std::filesystem::path kAvifTurned = kImagingData / "turned-by-irot.avif";
/// A real HEIC photo of 50 x 38 with a 16-pixel thumbnail item: Canon, "Canon DIGITAL IXUS 400",
/// taken 2004:08:27 13:52:55.
inline const std::filesystem::path kHeicPhoto =
    std::filesystem::path(LUMORA_METADATA_TESTDATA) / "Canon_DIGITAL_IXUS_400.heic";

/// A JPEG stream of width x height pixels: the left half red, the right half blue.
inline std::string RedBlueJpeg(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            picture.setPixelColor(x, y, Qt::red);
        }
    }
    std::string jpeg;
    EncodeJpeg(picture, 95, &jpeg);
    return jpeg;
}

/// A Nikon raw file (name it ".nef") whose largest embedded JPEG is a RedBlueJpeg of 320 x 160 (the
/// sensor's view), with IFD0's `orientation` (none when 0), make "NIKON CORPORATION", model "Z 6" and
/// DateTime 2024:05:06 07:08:09; the Exif directory's DateTimeOriginal 2024:05:06 10:11:12, sub-seconds
/// "42", ExposureTime 1/250, FNumber 5.6 and ISO 400, and GPS latitude N 48 deg 8 min 0 s.
inline std::string RawFile(std::uint16_t orientation) {
    const exiftest::TTiffBuilder b(false);
    containertest::TRawLayout layout;
    layout.Preview = RedBlueJpeg(320, 160);
    layout.Orientation = orientation;
    layout.ExifExtra = {b.Rational(0x829A, {{1, 250}}), b.Rational(0x829D, {{56, 10}}),
                        b.Short(0x8827, {400}),
                        exiftest::TTiffBuilder::Ascii(0x9291, std::string("42\0", 3))};
    layout.Gps = {exiftest::TTiffBuilder::Raw(0x0000, 1, 4, std::string("\2\3\0\0", 4)),
                  exiftest::TTiffBuilder::Ascii(0x0001, std::string("N\0", 2)),
                  b.Rational(0x0002, {{48, 1}, {8, 1}, {0, 1}})};
    return containertest::TiffRaw(layout).Bytes;
}

} // namespace photofixture
