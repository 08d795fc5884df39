// SPDX-License-Identifier: MIT
// bench-metadata DIR: files per second for reading the four image-list values of every image below DIR
// (JPEG, TIFF, the raw formats, HEIC/HEIF, AVIF, by extension), next to a baseline that only opens each
// file, reads its first 64 KiB and closes it. Warm cache: one untimed pass first; each loop repeats over
// the files until at least a second has passed.
// bench-metadata --make-raw DIR COUNT: writes COUNT raw files of 25 MB in the layouts of a CR2 (maker
// note of 40 KiB) and a NEF (maker note of 56 KiB; a maker note also fits a JPEG Exif segment of 64 KiB):
// directories first, then a thumbnail and a 2 MB preview, then the sensor data (left as a hole).
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/tests/ContainerBuilder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kExtensions{".jpg", ".jpeg", ".tif",  ".tiff", ".cr2", ".cr3", ".nef",
                                        ".nrw", ".arw",  ".sr2",  ".dng",  ".orf", ".rw2", ".pef",
                                        ".srw", ".raf",  ".heic", ".heif", ".avif"};

std::vector<std::string> imageFiles(const fs::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (kExtensions.contains(ext) && it->is_regular_file(ec)) {
            files.push_back(it->path().string());
        }
    }
    return files;
}

int makeRawFiles(const fs::path& dir, int count) {
    using namespace containertest;
    fs::create_directories(dir);
    constexpr std::uintmax_t fileSize = 25 * 1024 * 1024;
    for (int i = 0; i < count; ++i) {
        const bool nef = i % 2 == 1;
        TRawSpec spec;
        spec.PreviewBytes = 2 * 1024 * 1024;
        spec.ThumbBytes = 12 * 1024;
        spec.SensorBytes = 16;
        if (!nef) {
            spec.Make = "Canon";
            spec.Model = "Canon EOS R5";
            spec.AfterHeader = std::string("CR\2\0\0\0\0\0", 8);
            spec.ExifWidth = 8192;
            spec.ExifHeight = 5464;
            spec.RawCompression = 6;
            spec.Cfa = false;
            spec.CanonSlices = true;
        }
        // The maker notes of current cameras, padded to their usual size behind their directory.
        const std::string padding(nef ? 56 * 1024 : 40 * 1024, static_cast<char>(i));
        spec.MakerNote = CanonNote(NotePosition(spec, CanonNote(0) + padding)) + padding;
        const fs::path path = dir / ((nef ? "raw" : "canon") + std::to_string(i) + (nef ? ".nef" : ".cr2"));
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            const std::string bytes = TiffRaw(spec).Bytes;
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) {
                std::cerr << "cannot write " << path.string() << "\n";
                return 1;
            }
        }
        fs::resize_file(path, fileSize);
    }
    return 0;
}

std::size_t gSink = 0; // keeps the loops from being optimised away

void baseline(const std::string& path) {
    static std::vector<char> buffer(64 * 1024);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        gSink += std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
    }
}

void reader(const std::string& path) {
    TimgData image(255);
    image.ReadImageFile(path);
    for (const std::string& cell : ImageListCells(image)) {
        gSink += cell.size();
    }
}

double filesPerSecond(const std::vector<std::string>& files,
                      const std::function<void(const std::string&)>& read) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::size_t count = 0;
    do {
        for (const std::string& file : files) {
            read(file);
        }
        count += files.size();
    } while (clock::now() - start < std::chrono::seconds(1));
    return count / std::chrono::duration<double>(clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make-raw") {
        return makeRawFiles(argv[2], std::atoi(argv[3]));
    }
    if (argc != 2) {
        std::cerr << "usage: bench-metadata DIR | bench-metadata --make-raw DIR COUNT\n";
        return 2;
    }
    const std::vector<std::string> files = imageFiles(argv[1]);
    if (files.empty()) {
        std::cerr << "no image files below " << argv[1] << "\n";
        return 1;
    }
    for (const std::string& file : files) {
        baseline(file);
    }
    const double base = filesPerSecond(files, baseline);
    const double read = filesPerSecond(files, reader);
    std::cout << "baseline " << static_cast<long long>(base) << " files/s\n";
    std::cout << "reader " << static_cast<long long>(read) << " files/s\n";
    return gSink == 0 ? 1 : 0;
}
