// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string_view>

/// The one place where texts of the metadata reader (bytes as the image stores them) become QStrings:
/// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252, the code page older cameras and programs
/// wrote. A NUL byte ends the text.
QString DecodeMetadataText(std::string_view bytes);

/// `text` with every control character shown as '.', as the metadata reader shows its texts (ShownText):
/// a file name or an image text that reaches a screen (the list, a protocol line, the terminal) can neither
/// break a line nor steer a terminal.
QString PrintableText(const QString& text);
