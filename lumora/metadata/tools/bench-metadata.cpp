// SPDX-License-Identifier: MIT
// bench-metadata DIR: files per second for reading the four image-list values of every image below DIR
// (JPEG, TIFF, the raw formats, HEIC/HEIF, AVIF, by extension), next to a baseline that only opens each
// file, reads its first 64 KiB and closes it. Warm cache: one untimed pass first; then ten rounds of
// each loop in turn, each over the files until 0.4 s have passed; the best round of each counts, by the
// clock and by processor time. bench-metadata --once DIR: one untimed pass of the reader, for a profiler.
// bench-metadata --make-raw DIR COUNT: writes COUNT raw files of 25 MB in the layouts of a CR2 (maker
// note of 40 KiB) and a NEF (maker note of 56 KiB; a maker note also fits a JPEG Exif segment of 64 KiB):
// directories first, then a thumbnail and a 2 MB preview, then the sensor data (left as a hole).
// bench-metadata --make-mixed PHOTOS_DIR DIR COUNT: a tree of COUNT photos from every camera below
// PHOTOS_DIR (every JPEG, subfolders included: many makers and maker-note layouts, old and new), 100
// per folder, each named *.jpg so that every benchmark takes it. The first round is copied, the rest are
// hard links to those copies (copies where links fail), so the sources are never linked into the tree.
#include "lumora/metadata/ImageFileKind.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/tests/ContainerBuilder.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <utility>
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
        TRawLayout layout;
        layout.PreviewBytes = 2 * 1024 * 1024;
        layout.ThumbBytes = 12 * 1024;
        layout.SensorBytes = 16;
        if (!nef) {
            layout.Make = "Canon";
            layout.Model = "Canon EOS R5";
            layout.AfterHeader = std::string("CR\2\0\0\0\0\0", 8);
            layout.ExifWidth = 8192;
            layout.ExifHeight = 5464;
            layout.RawCompression = 6;
            layout.Cfa = false;
            layout.CanonSlices = true;
        }
        // The maker notes of current cameras, padded to their usual size behind their directory.
        const std::string padding(nef ? 56 * 1024 : 40 * 1024, static_cast<char>(i));
        layout.MakerNote = CanonNote(NotePosition(layout, CanonNote(0) + padding)) + padding;
        const fs::path path = dir / ((nef ? "raw" : "canon") + std::to_string(i) + (nef ? ".nef" : ".cr2"));
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            const std::string bytes = TiffRaw(layout).Bytes;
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

int makeMixedTree(const fs::path& photos, const fs::path& dir, int count) {
    const std::vector<fs::path> sources = JpegFilesBelow(photos);
    if (sources.empty()) {
        std::cerr << "no JPEG files below " << photos.string() << "\n";
        return 1;
    }
    std::vector<fs::path> copies;
    for (int i = 0; i < count; ++i) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "d%03d", i / 100);
        const fs::path& source = sources[static_cast<std::size_t>(i) % sources.size()];
        char number[16];
        std::snprintf(number, sizeof number, "%05d_", i);
        const fs::path target = dir / folder / (number + source.stem().string() + ".jpg");
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (fs::exists(target, ec)) {
            if (copies.size() < sources.size()) {
                copies.push_back(target);
            }
            continue;
        }
        if (copies.size() < sources.size()) {
            fs::copy_file(source, target, ec);
            fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
            copies.push_back(target);
        } else {
            fs::create_hard_link(copies[static_cast<std::size_t>(i) % sources.size()], target, ec);
            if (ec) {
                fs::copy_file(source, target, ec);
            }
        }
        if (ec) {
            std::cerr << "cannot write " << target.string() << ": " << ec.message() << "\n";
            return 1;
        }
    }
    std::cout << count << " files from " << sources.size() << " photos in " << dir.string() << "\n";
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

// What the image list's read-in does for each file.
void reader(const std::string& path) {
    TimgData image(255);
    image.ReadImageFile(path, TReadExtent::ExifOnly);
    for (const std::string& cell : ImageListCells(image)) {
        gSink += cell.size();
    }
}

// One untimed pass of the reader, for a profiler that counts instructions (callgrind
// --toggle-collect='*readerPass*').
[[gnu::noinline]] void readerPass(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        reader(file);
    }
}

struct TRate {
    double Wall = 0;      ///< files per second of the clock
    double Processor = 0; ///< files per second of this process's processor time
};

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One round: passes over every file until at least `least` has passed.
TRate filesPerSecond(const std::vector<std::string>& files,
                     const std::function<void(const std::string&)>& read,
                     std::chrono::duration<double> least) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const double processorStart = processorSeconds();
    std::size_t count = 0;
    do {
        for (const std::string& file : files) {
            read(file);
        }
        count += files.size();
    } while (clock::now() - start < least);
    const double wall = std::chrono::duration<double>(clock::now() - start).count();
    const double processor = processorSeconds() - processorStart;
    return {count / wall, processor > 0 ? count / processor : 0};
}

// The best of rounds that alternate between the two loops: on a machine shared with other work the
// least disturbed round of each tells their costs best, and both meet the same disturbances.
std::pair<TRate, TRate> bestRates(const std::vector<std::string>& files) {
    constexpr int rounds = 10;
    TRate base;
    TRate read;
    const auto keepBest = [](TRate& best, const TRate& rate) {
        best.Wall = std::max(best.Wall, rate.Wall);
        best.Processor = std::max(best.Processor, rate.Processor);
    };
    for (int round = 0; round < rounds; ++round) {
        keepBest(base, filesPerSecond(files, baseline, std::chrono::milliseconds(400)));
        keepBest(read, filesPerSecond(files, reader, std::chrono::milliseconds(400)));
    }
    return {base, read};
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--make-raw") {
        return makeRawFiles(argv[2], std::atoi(argv[3]));
    }
    if (argc == 5 && std::string(argv[1]) == "--make-mixed") {
        return makeMixedTree(argv[2], argv[3], std::atoi(argv[4]));
    }
    const bool once = argc == 3 && std::string(argv[1]) == "--once";
    if (argc != 2 && !once) {
        std::cerr << "usage: bench-metadata [--once] DIR | bench-metadata --make-raw DIR COUNT | "
                     "bench-metadata --make-mixed PHOTOS_DIR DIR COUNT\n";
        return 2;
    }
    const std::vector<std::string> files = imageFiles(argv[argc - 1]);
    if (files.empty()) {
        std::cerr << "no image files below " << argv[argc - 1] << "\n";
        return 1;
    }
    for (const std::string& file : files) {
        baseline(file);
    }
    if (once) {
        reader(files.front()); // the tables and the locale are set up once per program, not per file
        readerPass(files);
        return gSink == 0 ? 1 : 0;
    }
    const auto [base, read] = bestRates(files);
    std::cout << "baseline " << static_cast<long long>(base.Wall) << " files/s\n";
    std::cout << "reader " << static_cast<long long>(read.Wall) << " files/s\n";
    std::printf("floor/reader %.2fx (processor time: baseline %lld, reader %lld files/s, %.2fx)\n",
                base.Wall / read.Wall, static_cast<long long>(base.Processor),
                static_cast<long long>(read.Processor), base.Processor / read.Processor);
    return gSink == 0 ? 1 : 0;
}
