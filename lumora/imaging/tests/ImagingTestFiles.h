// SPDX-License-Identifier: MIT
#pragma once

// Files, reference decodes and independent tools (exiftool, jpegtran) for the imaging tests.

#include "lumora/metadata/JpegImage.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace imagingtest {

namespace fs = std::filesystem;

inline const fs::path kPhotos = fs::path(LUMORA_TESTDATA_DIR) / "photos";

/// Whole contents of a file; "<fehlt>" when there is none, so an empty file and a missing one differ.
inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<fehlt>";
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.flush()) << path;
}

/// A folder for one test, removed with the object.
class TTestFolder {
public:
    TTestFolder() { EXPECT_TRUE(mDir.isValid()); }
    [[nodiscard]] fs::path Path() const { return fs::path(mDir.path().toStdString()); }
    [[nodiscard]] fs::path operator/(const fs::path& name) const { return Path() / name; }

private:
    QTemporaryDir mDir;
};

/// Runs `program` with `arguments` and waits for it; its exit code (-1 when it did not run) and its output.
inline int RunProgram(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1)) {
        return -1;
    }
    if (output != nullptr) {
        *output = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline QString Arg(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// A writable copy of the test photo `photo` (relative to the photo folder) in `folder`, named `name` (the
/// photo's own name when empty).
inline fs::path CopyPhoto(const fs::path& photo, const fs::path& folder, const std::string& name = {}) {
    const fs::path target = folder / (name.empty() ? photo.filename() : fs::path(name));
    fs::copy_file(kPhotos / photo, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    return target;
}

/// Sets the EXIF orientation of each file with exiftool, which writes it where the file's Exif data keeps it
/// (one exiftool run for all of them: it takes a while to start).
inline void SetOrientations(const std::vector<std::pair<fs::path, int>>& files) {
    QStringList arguments;
    for (const auto& [file, orientation] : files) {
        arguments << QStringLiteral("-Orientation=%1").arg(orientation) << Arg(file)
                  << QStringLiteral("-execute");
    }
    arguments << QStringLiteral("-common_args") << QStringLiteral("-q") << QStringLiteral("-n")
              << QStringLiteral("-overwrite_original");
    ASSERT_EQ(RunProgram(QStringLiteral("exiftool"), arguments), 0);
}

inline void SetOrientation(const fs::path& file, int orientation) {
    SetOrientations({{file, orientation}});
}

/// A tag's value as exiftool reads it (-n: numbers as stored); empty when there is none.
inline QString ExiftoolValue(const fs::path& file, const QString& tag) {
    QByteArray output;
    RunProgram(QStringLiteral("exiftool"),
               {QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-") + tag, Arg(file)}, &output);
    return QString::fromUtf8(output).trimmed();
}

/// The picture of the JPEG stream `jpeg` at full size as the program's other decoder (TJpegImage) gives it.
inline QImage ReferencePixels(const std::string& jpeg, int minWidth = 0, int minHeight = 0) {
    TJpegImage decoded;
    if (!decoded.LoadFromMemory(jpeg, minWidth, minHeight, TJpegDamage::Refuse)) {
        return {};
    }
    QImage image(decoded.Width(), decoded.Height(), QImage::Format_RGB888);
    const std::size_t rowBytes = static_cast<std::size_t>(decoded.Width()) * 3;
    for (int y = 0; y < decoded.Height(); ++y) {
        std::memcpy(image.scanLine(y), decoded.Pixels().data() + rowBytes * static_cast<std::size_t>(y),
                    rowBytes);
    }
    return image;
}

/// The mean difference of the colour channels of two pictures of the same size (255 when the sizes differ).
inline double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return 255;
    }
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * first.width() * first.height());
}

/// `stored` stood upright by the EXIF orientation `orientation`, pixel by pixel as the EXIF definitions
/// read ("row 0 is the visual top / right-hand side / ..., column 0 the visual left / top / ...").
inline QImage UprightByDefinition(const QImage& stored, int orientation) {
    const int w = stored.width();
    const int h = stored.height();
    const bool turned = orientation >= 5 && orientation <= 8;
    QImage upright(turned ? h : w, turned ? w : h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int ux = x;
            int uy = y;
            switch (orientation) {
            case 2: // row 0 at the top, column 0 at the right
                ux = w - 1 - x;
                break;
            case 3: // row 0 at the bottom, column 0 at the right
                ux = w - 1 - x;
                uy = h - 1 - y;
                break;
            case 4: // row 0 at the bottom, column 0 at the left
                uy = h - 1 - y;
                break;
            case 5: // row 0 at the left, column 0 at the top
                ux = y;
                uy = x;
                break;
            case 6: // row 0 at the right, column 0 at the top
                ux = h - 1 - y;
                uy = x;
                break;
            case 7: // row 0 at the right, column 0 at the bottom
                ux = h - 1 - y;
                uy = w - 1 - x;
                break;
            case 8: // row 0 at the left, column 0 at the bottom
                ux = y;
                uy = w - 1 - x;
                break;
            default:
                break;
            }
            upright.setPixel(ux, uy, stored.pixel(x, y));
        }
    }
    return upright;
}

/// True when two pictures hold the same pixels, whatever their formats.
inline bool SamePixels(const QImage& a, const QImage& b) {
    return !a.isNull() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace imagingtest
