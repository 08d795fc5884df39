// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string_view>

/// The one place where texts of the metadata reader (bytes as the image stores them) become QStrings:
/// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252, the code page older cameras and programs
/// wrote. A NUL byte ends the text.
QString DecodeMetadataText(std::string_view bytes);
