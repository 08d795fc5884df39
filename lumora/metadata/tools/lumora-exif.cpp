// SPDX-License-Identifier: MIT
// Prints what the metadata reader finds in images: `lumora-exif FILE...` or `lumora-exif --cells FILE...`.
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void printSections(const std::string& path) {
    TimgData image(255);
    image.ReadImageFile(path);
    std::cout << "== " << path << '\n';
    for (const TMetadataSection& section : MetadataSections(image)) {
        std::cout << ViewerHeading(section.Kind) << '\n';
        for (const std::string& line : section.Lines) {
            std::cout << line << '\n';
        }
    }
    const std::string summary = SummaryText(image);
    if (!summary.empty()) {
        // The summary separates its lines with CR LF; a terminal wants plain line ends.
        std::string text;
        for (const char c : summary) {
            if (c != '\r') {
                text.push_back(c);
            }
        }
        std::cout << text << '\n';
    }
}

void printCells(const std::string& path) {
    TimgData image(255);
    image.ReadImageFile(path);
    std::cout << path;
    for (const std::string& cell : ImageListCells(image)) {
        std::cout << '\t' << cell;
    }
    std::cout << '\n';
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool cells = !args.empty() && args.front() == "--cells";
    if (args.size() < (cells ? 2u : 1u)) {
        std::cerr << "usage: lumora-exif [--cells] FILE...\n";
        return 2;
    }
    for (std::size_t i = cells ? 1 : 0; i < args.size(); ++i) {
        if (cells) {
            printCells(args[i]);
        } else {
            printSections(args[i]);
        }
    }
    return 0;
}
