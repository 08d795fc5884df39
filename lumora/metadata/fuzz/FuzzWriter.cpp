// SPDX-License-Identifier: MIT
// libFuzzer entry: the bytes are a source photo on disk; WriteJpegWithMetadata writes a small picture with
// the source's metadata (sizes patched when the first byte is odd), and the written file is read again. A
// written file must start with a JPEG start marker and carry the source's Exif segment where it had one.
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"
#include "lumora/metadata/MetadataSections.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

/// A picture whose encoded bytes are made once: the writer, not the encoder, is under test.
class TFixedPicture final : public TEncodedImage {
public:
    TFixedPicture() {
        TJpegImage picture(24, 16);
        picture.SetQuality(50);
        mBytes = picture.EncodedBytes();
    }
    [[nodiscard]] int Width() const override { return 24; }
    [[nodiscard]] int Height() const override { return 16; }
    bool SaveToStream(std::ostream& out) const override {
        out.write(mBytes.data(), static_cast<std::streamsize>(mBytes.size()));
        return static_cast<bool>(out);
    }

private:
    std::string mBytes;
};

/// A folder of this process for the files of one input; removed when the fuzzer ends.
class TWorkFolder {
public:
    TWorkFolder()
        : mPath(std::filesystem::temp_directory_path() /
                ("fuzz-metadata-write-" + std::to_string(::getpid()))) {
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

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TFixedPicture picture;
    if (size == 0) {
        return 0;
    }
    const bool adjustSize = (data[0] & 1) != 0;
    const std::filesystem::path source = workFolder() / "source.jpg";
    const std::filesystem::path target = workFolder() / "target.jpg";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        if (!out.flush()) {
            std::abort();
        }
    }
    TimgData writer(255);
    if (!writer.WriteJpegWithMetadata(picture, target.string(), adjustSize, source.string())) {
        return 0;
    }
    const std::string written = readAll(target);
    if (written.size() < 2 || written[0] != '\xFF' || written[1] != '\xD8') {
        std::abort();
    }
    const bool exifKept = writer.ExifSection != nullptr && writer.ExifSection->Bytes.size() >= 2 &&
                          writer.ExifSection->Bytes.size() <= 0xFFFF;
    TimgData reread(255);
    reread.ReadImageFile(target.string());
    if (exifKept && !reread.HasExif()) {
        std::abort(); // the source's Exif segment must survive the write
    }
    for (const TMetadataSection& section : MetadataSections(reread)) {
        for (const std::string& line : section.Lines) {
            static_cast<void>(line.size());
        }
    }
    static_cast<void>(SummaryText(reread));
    static_cast<void>(ImageListCells(reread));
    return 0;
}
