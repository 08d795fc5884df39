// SPDX-License-Identifier: MIT
// libFuzzer entry: the bytes are written to a real file and read with ReadImageFile, the way the program
// reads photos (16 KiB block reads, segments straddling block ends, large segments read directly). The
// first byte chooses JPEG (even) or TIFF (odd) and how many fill bytes (0xFF, which the segment walk skips)
// follow the start-of-image marker, so that small inputs put their segments across the block boundary at
// every offset. The file is read again as the image list reads it (up to the Exif segment), which must
// give the same cells and Exif tags.
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

/// A folder of this process for the files of one input; removed when the fuzzer ends.
class TWorkFolder {
public:
    TWorkFolder()
        : mPath(std::filesystem::temp_directory_path() /
                ("fuzz-metadata-file-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mPath);
    }
    ~TWorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

const std::filesystem::path& workFolder() {
    static const TWorkFolder folder;
    return folder.Path();
}

/// The lines of the sections that come from the Exif data (general, maker and thumbnail tags).
std::vector<std::string> exifLines(TimgData& image) {
    std::vector<std::string> lines;
    for (const TMetadataSection& section : MetadataSections(image)) {
        if (section.Kind != TSectionKind::Comment && section.Kind != TSectionKind::Iptc) {
            lines.insert(lines.end(), section.Lines.begin(), section.Lines.end());
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool asTiff = (data[0] & 1) != 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!asTiff && bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8') {
        // Up to 2 KiB below or above the first 16 KiB block end, in steps of 32 bytes.
        const std::size_t fill = 16 * 1024 - 2048 + 32 * static_cast<std::size_t>(data[0] >> 1);
        bytes.insert(2, fill, '\xFF');
    }
    const std::filesystem::path path = workFolder() / (asTiff ? "input.tif" : "input.jpg");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::abort();
        }
    }
    TimgData image(255);
    image.ReadImageFile(path.string());
    if (static_cast<std::uint64_t>(image.FileSize) != bytes.size()) {
        std::abort(); // the reader must see the file it was given
    }
    const std::vector<std::string> lines = exifLines(image);
    static_cast<void>(SummaryText(image));
    const std::vector<std::string> cells = ImageListCells(image);
    // The image list's read stops behind the Exif segment; it must give the same cells and Exif tags.
    TimgData exifOnly(255);
    exifOnly.ReadImageFile(path.string(), TReadExtent::ExifOnly);
    if (ImageListCells(exifOnly) != cells || exifLines(exifOnly) != lines) {
        std::abort();
    }
    return 0;
}
