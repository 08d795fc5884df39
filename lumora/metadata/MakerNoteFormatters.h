// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Formatters of the maker tables. Each receives the display text rendered so far (a quoted text or
// the components separated by ", ") and returns the text to show.

/// Nikon lens data: four rationals shown as "18.0-70.0(mm)  F3.5-F4.5".
std::string FormatNikonLens(const std::string& text);
/// Nikon colour mode: the first five characters inside the quotes, "MODE1" to "MODE3" spelled out.
std::string FormatNikonColourMode(const std::string& text);
/// Canon camera settings: one line (CR LF, label, " = ", value) per known item.
std::string FormatCanonCameraSettings(const std::string& text);
/// Canon shot info: one line per known item, as the camera settings.
std::string FormatCanonShotInfo(const std::string& text);
/// Canon custom functions: one line per function 1 to 15 whose setting has a text.
std::string FormatCanonCustomFunctions(const std::string& text);
