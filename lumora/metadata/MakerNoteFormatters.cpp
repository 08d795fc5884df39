// SPDX-License-Identifier: MIT
#include "lumora/metadata/MakerNoteFormatters.h"

#include "lumora/metadata/ValueRendering.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Every line that addLine writes begins with this break, so a non-empty result starts with CR LF
// before its first item and has none after its last.
constexpr std::string_view kLineBreak = "\r\n";

/// One line of a Canon record. Decoded items show the text of value `Number` from `ValueList`;
/// plain items (empty list) show value `Number` - 1 as it stands.
struct TCanonItem {
    std::string_view Label;
    std::size_t Number;
    std::string_view ValueList;
};

constexpr std::string_view kLowNormalHigh = "65535:Low,0:Normal,1:High";

// Rows are emitted in this order, not sorted by Number. "Focus Mode" appears twice: once decoded
// from value 7 with its own list, and once from value 32 with the Low/Normal/High list.
constexpr std::array<TCanonItem, 20> kCameraSettings{{
    {"Macro mode", 1, "1:Macro,2:Normal"},
    {"Self Timer", 2, ""},
    {"Compression Rate", 3, "0:SuperFine,1:Fine,2:Normal,3:Basic,5:SuperFine"},
    {"Flash Mode", 4,
     "0:Not fired,1:Auto,2:On,3:Red-eye,4:Slow sync,5:Auto+red-eye,6:On+red eye,16:External flash"},
    {"Drive Mode", 5, "0:Single,1:Continuous"},
    {"Focus Mode", 7, "0:One-Shot,1:AI Servo,2:AI Focus,3:MF,4:Single,5:Continuous,6:MF"},
    {"Image Size", 10, "0:Large,1:Medium,2:Small,4:5MPixel,5:2 MPixel,6:1.5 MPixel"},
    {"Easy Shoot", 11,
     "0:Full Auto,1:Manual,2:Landscape,3:Fast Shutter,4:Slow "
     "Shutter,5:Night,6:B&W,7:Sepia,8:Portrait,9:Sports,"
     "10:Macro/Close-Up,11:Pan Focus"},
    {"Contrast", 13, kLowNormalHigh},
    {"Saturation", 14, kLowNormalHigh},
    {"Sharpness", 15, kLowNormalHigh},
    {"CCD ISO", 16, "0:Not used,15:auto,16:50,17:100,18:200,19:400"},
    {"Metering Mode", 17, kLowNormalHigh},
    {"AF Point", 19, kLowNormalHigh},
    {"Exposure Mode", 20, kLowNormalHigh},
    {"Long focal", 24, ""},
    {"Short focal", 25, ""},
    {"Focal Units", 26, ""},
    {"Flash Details", 29, ""},
    {"Focus Mode", 32, kLowNormalHigh},
}};

constexpr std::array<TCanonItem, 6> kShotInfo{{
    {"White balance", 7, "0:Auto,1:Sunny,2:Cloudy,3:Tungsten,4:Flourescent,5:Flash,6:Custom"},
    {"Sequence Number", 9, ""},
    {"OpticalZoom Step", 11, ""},
    {"AF point", 14, ""},
    {"Flash bias", 15,
     "65472:-2 EV,65484:-1.67 EV,65488:-1.50 EV,65492:-1.33 EV,65504:-1 EV,65516:-0.67 EV,65520:-0.50 EV,"
     "65524:-0.33 EV,0:0 EV,12:0.33 EV,16:0.50 EV,20:0.67 EV,32:1 EV,44:1.33 EV,48:1.50 EV,52:1.67 EV,64:2 "
     "EV"},
    {"Distance", 19, ""},
}};

/// Label and settings of Canon custom functions 1 to 15 (index = function number - 1).
struct TCustomFunction {
    std::string_view Label;
    std::string_view ValueList;
};

constexpr std::array<TCustomFunction, 15> kCustomFunctions{{
    {"Noise Reduction", "0: Off,1: On"},
    {"Shutter AE Lock Button", "0:AF/AE lock,1:AE lock/AF,2:AF/AF lock,3:AE+release/AE+AF"},
    {"Mirror Lockup", "0:Disable,1:Enable"},
    {"Exposure Level", "0:1/2 stop,1:1/3 stop"},
    {"AF Assist", "0:On (auto),1:Off"},
    {"AV Shutter Speed", "0:Automatic,1: 1/200 (fixed)"},
    // The missing comma after "Enabled" is how the list has always been; only setting 0 is found.
    {"AEB Sequence", "0:0, -, + / Enabled1: 0, -, + / Disabled,2: -, 0, + / Enabled,3: -, 0, + / Disabled"},
    {"Shutter Sync", "0:1st-curtain sync,1: 2nd-curtain sync"},
    {"Lens AF Button", "0:AF stop,1:Operate AF,2:Lock AE and start timer"},
    {"Fill Flash Reduction", "0:Enable,1:Disable"},
    {"Menu Return", "0:Top,1:Previous (volatile),2:Previous"},
    {"Set Button", "0:Not assigned,1:Change quality,2:Change ISO speed,3:Select parameters"},
    {"Sensor Cleaning", "0:Disable,1:Enable"},
    {"Superimposed Display", "0: On,1: Off"},
    {"Shutter Release w/o CF Card", "0:Enable,1:Disable"},
}};

// An empty value drops the whole line, label included. So an item whose value is missing, or whose
// list gives no text, leaves nothing in the result.
void addLine(std::string& result, std::string_view label, std::string_view value) {
    if (value.empty()) {
        return;
    }
    result.append(kLineBreak).append(label).append(" = ").append(value);
}

// For text "0, 1, 5" the values are {"0","1","5"}. "Macro mode" (1) decodes "1" through its list,
// and "Self Timer" (2) shows values[1] as "1". "Compression Rate" (3) lies past the end and shows
// "0", while the plain "Long focal" (24) finds no value and gives no line.
template <std::size_t N>
std::string formatCanonItems(const std::string& text, const std::array<TCanonItem, N>& items) {
    const std::vector<std::string> values = SplitComponents(text);
    std::string result;
    for (const TCanonItem& item : items) {
        if (item.ValueList.empty()) {
            // Every Number in both Canon tables is at least 1, so this subtraction does not wrap.
            const std::size_t index = item.Number - 1;
            addLine(result, item.Label, index < values.size() ? TrimText(values[index]) : std::string());
        } else if (item.Number < values.size()) {
            addLine(result, item.Label, TrimText(DecodeValue(item.ValueList, values[item.Number])));
        } else {
            // A short record lacks the value; that has always been shown as "0".
            addLine(result, item.Label, "0");
        }
    }
    return result;
}

// Counts every comma in the raw text. A text of n components joined by ", " therefore has n - 1
// commas.
std::size_t countCommas(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (c == ',') ? 1 : 0;
    }
    return count;
}

} // namespace

// Components missing from the text stay 0.0. With only two rationals the result still has four
// numbers and ends in "F0.0-F0.0"; components past the fourth are ignored.
std::string FormatNikonLens(const std::string& text) {
    const std::vector<std::string> parts = SplitComponents(text);
    std::array<double, 4> values{};
    for (std::size_t i = 0; i < values.size() && i < parts.size(); ++i) {
        values[i] = ParseRational(parts[i]);
    }
    return FormatFloat("%0.1f", values[0]) + "-" + FormatFloat("%0.1f", values[1]) + "(mm)  F" +
           FormatFloat("%0.1f", values[2]) + "-F" + FormatFloat("%0.1f", values[3]);
}

std::string FormatNikonColourMode(const std::string& text) {
    // substr(1, 5) skips the first character, the opening quote of a quoted text, and takes at
    // most five. A text of one character or none gives an empty mode.
    const std::string mode = text.size() > 1 ? text.substr(1, 5) : std::string();
    if (mode == "MODE1") {
        return "Mode1 (sRGB)";
    }
    if (mode == "MODE2") {
        return "Mode 2 (Adobe RGB)";
    }
    if (mode == "MODE3") {
        return "Mode 3 (sRGB): higher saturation";
    }
    // Any other mode is returned as those at most five characters after SanitizeText, without the
    // leading quote.
    return SanitizeText(mode);
}

std::string FormatCanonCameraSettings(const std::string& text) {
    return formatCanonItems(text, kCameraSettings);
}

std::string FormatCanonShotInfo(const std::string& text) {
    return formatCanonItems(text, kShotInfo);
}

std::string FormatCanonCustomFunctions(const std::string& text) {
    const std::vector<std::string> values = SplitComponents(text);
    // The last value is never read: only as many values as the text has commas.
    const std::size_t count = std::min(countCommas(text), values.size());
    std::string result;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        try {
            value = ParseIntStrict(values[i]);
        } catch (const TFormatError&) {
            continue;
        }
        // A value carries the function number in its high byte and the setting in its low byte.
        // For example, 769 gives function 3 ("Mirror Lockup") and setting 1, which is looked up as
        // "1" in that function's list.
        const std::int32_t function = value / 256;
        // Negative values, function 0 and function numbers above 15 have no row and are passed
        // over, just as a component that ParseIntStrict rejects is.
        if (value < 0 || function < 1 || function > static_cast<std::int32_t>(kCustomFunctions.size())) {
            continue;
        }
        const TCustomFunction& entry = kCustomFunctions[static_cast<std::size_t>(function - 1)];
        // When the list has no text for the setting the value is empty, and addLine leaves the
        // function out.
        addLine(result, entry.Label, TrimText(DecodeValue(entry.ValueList, std::to_string(value % 256))));
    }
    return result;
}
