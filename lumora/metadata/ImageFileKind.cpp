// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImageFileKind.h"

#include <algorithm>
#include <system_error>

namespace {

// NEF sits in the TIFF list because its structure is TIFF, as the header's enum says. The list is
// compared without regard to case, like the JPEG one.
constexpr std::array<std::string_view, 3> kTiffExtensions{"tif", "tiff", "nef"};

// Only ASCII letters change, so the result does not depend on the locale and UTF-8 bytes pass
// through unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isOneOf(std::string_view extension, const std::array<std::string_view, 3>& extensions) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [extension](std::string_view known) { return equalsIgnoringCase(extension, known); });
}

} // namespace

TImageFileKind ImageFileKind(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    // Only '/' separates, so in a path with backslashes the whole string counts as the name and
    // its last dot still decides.
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // dot == 0 gives ".jpg" no extension. Only the last dot counts, so "a.jpg.bak" yields "bak"
    // and None, and "a." yields an empty extension that matches nothing.
    if (dot == std::string_view::npos || dot == 0) {
        return TImageFileKind::None;
    }
    const std::string_view extension = name.substr(dot + 1);
    if (isOneOf(extension, kJpegExtensions)) {
        return TImageFileKind::Jpeg;
    }
    if (isOneOf(extension, kTiffExtensions)) {
        return TImageFileKind::Tiff;
    }
    return TImageFileKind::None;
}

std::vector<std::filesystem::path> JpegFilesBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code code;
    // The error_code overloads report problems into code instead of throwing, and the loop ends at
    // the first one. This includes one set by is_regular_file, and the files found so far are
    // kept.
    for (std::filesystem::recursive_directory_iterator it(folder, code), end; !code && it != end;
         it.increment(code)) {
        if (IsJpegFileName(it->path().native()) && it->is_regular_file(code)) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified, so sorting makes the list the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}
