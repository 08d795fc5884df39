// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

/// What a file name says about the file's structure, by its extension in any case.
enum class TImageFileKind {
    None, ///< no extension or another one
    Jpeg, ///< .jpg, .jpeg, .jpe
    Tiff  ///< .tif, .tiff, .nef
};

/// The JPEG extensions, lower case and without the dot: the one list of what counts as a JPEG file, for
/// the reader, the image list and the file dialogs.
inline constexpr std::array<std::string_view, 3> kJpegExtensions{"jpg", "jpeg", "jpe"};

/// The kind of the file `fileName` (a name or a path; only the part after the last '/' counts). As
/// std::filesystem sees it, a name that starts with its only dot (".jpg") has no extension.
TImageFileKind ImageFileKind(std::string_view fileName);

/// True when `fileName` ends in one of kJpegExtensions, in any case ("IMG_0815.JPG", "a.Jpeg").
inline bool IsJpegFileName(std::string_view fileName) {
    return ImageFileKind(fileName) == TImageFileKind::Jpeg;
}

/// The JPEG files (IsJpegFileName) in `folder` and below it, sorted by path; links to folders are not
/// followed, and what cannot be read is passed over. For the bench programs, which measure on trees.
std::vector<std::filesystem::path> JpegFilesBelow(const std::filesystem::path& folder);
