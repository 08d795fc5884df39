// SPDX-License-Identifier: MIT
#include "lumora/metadata/PhotoFileTypes.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <unordered_map>

namespace {

// Maps only ASCII A to Z, so results never depend on the locale and other bytes pass unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    return lower;
}

struct TFamilyExtension {
    std::string_view Extension;
    TPhotoFamily Family;
};

// The one list of the photo extensions the list knows.
constexpr std::array<TFamilyExtension, 21> kPhotoExtensions{{
    {"jpg", TPhotoFamily::Jpeg},  {"jpeg", TPhotoFamily::Jpeg}, {"jpe", TPhotoFamily::Jpeg},
    {"cr2", TPhotoFamily::Raw},   {"cr3", TPhotoFamily::Raw},   {"nef", TPhotoFamily::Raw},
    {"nrw", TPhotoFamily::Raw},   {"arw", TPhotoFamily::Raw},   {"sr2", TPhotoFamily::Raw},
    {"dng", TPhotoFamily::Raw},   {"orf", TPhotoFamily::Raw},   {"rw2", TPhotoFamily::Raw},
    {"pef", TPhotoFamily::Raw},   {"srw", TPhotoFamily::Raw},   {"raf", TPhotoFamily::Raw},
    {"heic", TPhotoFamily::Heif}, {"heif", TPhotoFamily::Heif}, {"hif", TPhotoFamily::Heif},
    {"avif", TPhotoFamily::Heif}, {"tif", TPhotoFamily::Tiff},  {"tiff", TPhotoFamily::Tiff},
}};

/// The extension of the last name in `fileName`; empty when there is none (or the name starts with its
/// only dot, as std::filesystem sees it).
std::string_view extensionOf(std::string_view fileName) {
    // Only '/' separates folders here: "photos/.jpg" has no extension, "a.b.JPG" yields "JPG", and
    // "name." yields an empty one.
    const std::size_t slash = fileName.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

// Only blanks and tabs are removed, from both ends.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

TPhotoFamily PhotoFamilyOfName(std::string_view fileName) {
    // Lowered first, so "IMG.JPG" and "img.jpg" both find "jpg" in the table.
    const std::string extension = lowerCase(extensionOf(fileName));
    if (extension.empty()) {
        return TPhotoFamily::None;
    }
    for (const TFamilyExtension& known : kPhotoExtensions) {
        if (known.Extension == extension) {
            return known.Family;
        }
    }
    return TPhotoFamily::None;
}

// Keeps the table's order, which for raw files is the order RawCompanionOf tries them in.
std::vector<std::string_view> PhotoExtensions(TPhotoFamily family) {
    std::vector<std::string_view> extensions;
    for (const TFamilyExtension& known : kPhotoExtensions) {
        if (known.Family == family) {
            extensions.push_back(known.Extension);
        }
    }
    return extensions;
}

// JPEG is listed whatever the flags; None and any other value give false.
bool TListedTypes::Lists(TPhotoFamily family) const {
    switch (family) {
    case TPhotoFamily::Jpeg:
        return true;
    case TPhotoFamily::Raw:
        return Raw;
    case TPhotoFamily::Heif:
        return Heif;
    case TPhotoFamily::Tiff:
        return Tiff;
    case TPhotoFamily::None:
        break;
    }
    return false;
}

// The words come in a fixed order: Raw and Tiff chosen give "jpeg,raw,tiff".
std::string TListedTypes::Text() const {
    std::string text = "jpeg";
    for (const auto& [listed, word] :
         {std::pair{Raw, "raw"}, std::pair{Heif, "heic"}, std::pair{Tiff, "tiff"}}) {
        if (listed) {
            text += ',';
            text += word;
        }
    }
    return text;
}

std::optional<TListedTypes> TListedTypes::Parse(std::string_view text) {
    // A text of blanks alone counts as empty.
    if (trimmed(text).empty()) {
        return std::nullopt;
    }
    TListedTypes types;
    // Each pass takes the word up to the next comma: " RAW , tif" sets Raw and Tiff. "jpeg" and
    // "jpg" are accepted but set nothing. An empty word, as in "raw,", is unknown and rejects the
    // whole list.
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string word = lowerCase(trimmed(text.substr(0, comma)));
        if (word == "raw") {
            types.Raw = true;
        } else if (word == "heic" || word == "heif" || word == "avif") {
            types.Heif = true;
        } else if (word == "tiff" || word == "tif") {
            types.Tiff = true;
        } else if (word != "jpeg" && word != "jpg") {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            return types;
        }
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::filesystem::path> RawCompanionOf(const std::filesystem::path& jpeg) {
    if (PhotoFamilyOfName(jpeg.native()) != TPhotoFamily::Jpeg) {
        return std::nullopt;
    }
    // Each raw extension is tried all lower case, then all upper case; a mixed spelling such as
    // "Cr2" is never tried.
    for (const std::string_view extension : PhotoExtensions(TPhotoFamily::Raw)) {
        std::string upper(extension);
        std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
        for (const std::string& spelling : {std::string(extension), upper}) {
            std::filesystem::path candidate = jpeg;
            // replace_extension swaps only the last extension: "a.b.jpg" becomes "a.b.cr2".
            candidate.replace_extension(spelling);
            // With an error_code, a missing or unreadable candidate gives false instead of
            // throwing, and the search goes on.
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

TRawCompanions PairRawWithJpeg(std::vector<std::filesystem::path>& files) {
    // The name without its extension, with its folder: what a JPEG and its raw file share.
    const auto stemKey = [](const std::filesystem::path& file) {
        // The key is exact, case included: "a.jpg" and "A.cr2" do not pair.
        return (file.parent_path() / file.stem()).native();
    };
    std::unordered_map<std::string, std::size_t> jpegByStem;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (PhotoFamilyOfName(files[index].native()) == TPhotoFamily::Jpeg) {
            // try_emplace keeps the first JPEG of a stem, so of "a.jpg" and "a.jpeg" only the
            // earlier can take a raw file.
            jpegByStem.try_emplace(stemKey(files[index]), index);
        }
    }
    // Companions by the JPEG's index in `files` first, then by its index once the paired raw files left.
    std::unordered_map<std::size_t, std::filesystem::path> byOldIndex;
    std::vector<bool> paired(files.size(), false);
    // Without any JPEG nothing can pair, so the loop stops at once.
    for (std::size_t index = 0; index < files.size() && !jpegByStem.empty(); ++index) {
        if (PhotoFamilyOfName(files[index].native()) != TPhotoFamily::Raw) {
            continue;
        }
        const auto jpeg = jpegByStem.find(stemKey(files[index]));
        // try_emplace fails for a JPEG that already has a raw file, so the second raw file stays
        // unpaired and in the list.
        if (jpeg != jpegByStem.end() && byOldIndex.try_emplace(jpeg->second, files[index]).second) {
            paired[index] = true;
        }
    }
    TRawCompanions companions;
    std::size_t kept = 0;
    // Compacts in place: [a.jpg, a.cr2, b.nef] becomes [a.jpg, b.nef] with companion 0 being
    // a.cr2. Only raw files are removed, so each companion lands at its JPEG's new index.
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (paired[index]) {
            continue;
        }
        if (const auto companion = byOldIndex.find(index); companion != byOldIndex.end()) {
            companions.emplace(kept, std::move(companion->second));
        }
        // A file that keeps its index is left where it is rather than moved onto itself.
        if (kept != index) {
            files[kept] = std::move(files[index]);
        }
        ++kept;
    }
    files.resize(kept);
    return companions;
}
