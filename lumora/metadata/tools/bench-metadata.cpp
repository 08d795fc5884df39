// SPDX-License-Identifier: MIT
// bench-metadata DIR: files per second for reading the four image-list values of every *.jpg below DIR,
// next to a baseline that only opens each file, reads its first 64 KiB and closes it. Warm cache: one
// untimed pass first; each loop repeats over the files until at least a second has passed.
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> jpegFiles(const fs::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".jpg" && it->is_regular_file(ec)) {
            files.push_back(it->path().string());
        }
    }
    return files;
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
    if (argc != 2) {
        std::cerr << "usage: bench-metadata DIR\n";
        return 2;
    }
    const std::vector<std::string> files = jpegFiles(argv[1]);
    if (files.empty()) {
        std::cerr << "no *.jpg files below " << argv[1] << "\n";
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
