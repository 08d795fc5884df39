// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/IptcData.h"
#include "lumora/metadata/MetadataSections.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;
using TLines = std::vector<std::string>;

// Relative photo names such as "tests/87_OSError.jpg" are appended directly, so the directory path
// ends in a slash.
const std::string kPhotos = std::string(LUMORA_TESTDATA_DIR) + "/photos/";

// Builds one IPTC dataset: the 0x1C marker, record number, dataset number, then the value's length
// as two big-endian bytes and the value. For example, dataset(2, 90, "Kiel") gives 1C 02 5A 00 04
// followed by "Kiel".
std::string dataset(std::uint8_t record, std::uint8_t number, std::string_view value) {
    std::string bytes{'\x1C', static_cast<char>(record), static_cast<char>(number),
                      static_cast<char>(value.size() >> 8), static_cast<char>(value.size() & 0xFF)};
    return bytes.append(value);
}

/// An APP13 segment as stored: length bytes, the identifier, one resource block holding the datasets.
std::string app13(const std::string& datasets) {
    // The "sv" literal keeps the zero byte that ends "Photoshop 3.0". "8BIM" is followed by
    // resource id 0x0404 and two zero bytes for an empty, even-padded resource name.
    std::string payload = std::string("Photoshop 3.0\0"sv) + "8BIM\x04\x04\0\0"s;
    const auto size = static_cast<std::uint32_t>(datasets.size());
    // The resource size is written as four big-endian bytes. Odd-sized data gets no pad byte.
    payload += {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                static_cast<char>(size)};
    payload += datasets;
    // Like a JPEG segment length, this counts its own two bytes but not the marker. One 12-byte
    // dataset gives 14 + 8 + 4 + 12 + 2 = 40.
    const auto length = payload.size() + 2;
    return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} + payload;
}

// Parses a bare segment with a fresh image, so no file is needed.
TLines lines(std::string_view segment) {
    TimgData image;
    const TIPTCdata iptc(image);
    return iptc.IptcLines(segment);
}

TEST(IptcLines, KeywordsAndCityEachOnTheirOwnLine) {
    // Dataset 2:0 is the record version and gives no line. Each repeated keyword 2:25 gets its own
    // line, followed by City from 2:90.
    std::string segment = app13(dataset(2, 0, "\0\2"sv) + dataset(2, 25, "Hamburg") +
                                dataset(2, 25, "Hafen") + dataset(2, 90, "Hamburg"));
    TimgData image;
    const TIPTCdata iptc(image);
    const TLines result = iptc.IptcLines(segment);
    // The lines own their text: the segment may change or go away.
    segment.assign(segment.size(), 'x');
    EXPECT_EQ(result, (TLines{"Keywords = Hamburg", "Keywords = Hafen", "City = Hamburg"}));
}

TEST(IptcLines, DatasetsAsTheyStand) {
    struct TCase {
        const char* Name;
        std::string Datasets;
        TLines Expected;
    };
    // Each case's Datasets go into the data of one 0x0404 resource block. In "no datasets" that
    // data is another resource block with no 0x1C marker in it.
    const TCase cases[] = {
        {"unknown datasets of records 2 and 8",
         dataset(2, 200, "x y") + dataset(8, 20, "z") + dataset(8, 10, "01"),
         {"Custom_200 = x y", "Custom_20 = z", "Subfile = 01"}},
        {"envelope record 1 gives no lines",
         dataset(1, 90, "\x1b%G") + dataset(2, 5, "Titel") + dataset(1, 0, "\0\4"sv),
         {"Object name = Titel"}},
        {"8-bit text and blanks untouched, a closing zero byte dropped",
         dataset(2, 120,
                 "  Stra\xdf"
                 "e  ") +
             dataset(2, 80, "M\xc3\xbcller\0"sv),
         {"Image caption =   Stra\xdf"
          "e  ",
          "ByLine = M\xc3\xbcller"}},
        {"control characters inside a value show as dots",
         dataset(2, 105, "Zeile 1\r\nZeile 2\x1b[2J\0Ende"sv),
         {"Image headline = Zeile 1..Zeile 2.[2J.Ende"}},
        {"a caption longer than 2,000 characters is cut",
         dataset(2, 120, std::string(3000, 'a')),
         {"Image caption = " + std::string(2000, 'a') + "..."}},
        {"an empty dataset", dataset(2, 116, ""), {"Copyright Notice = "}},
        {"no datasets", "8BIM\x04\x0c\0\0\0\0\0\0"s, {}},
    };
    // The trace names the case in any failure message.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(lines(app13(test.Datasets)), test.Expected);
    }
}

TEST(IptcLines, LengthBeyondTheSegmentTakesTheRestAndStops) {
    // 0x8010 carries the extended-length flag; it is read as a plain length.
    std::string segment = app13(dataset(2, 25, "eins"));
    // The declared length 0x8010 (32784) is far past the segment end. Only the four bytes "zwei"
    // remain, so they become the value and the walk ends.
    segment += "\x1C\x02\x19\x80\x10zwei"s;
    EXPECT_EQ(lines(segment), (TLines{"Keywords = eins", "Keywords = zwei"}));
    // Here the length 9 asks for more than the three bytes that are left, and "abc" is taken.
    segment = app13(dataset(2, 25, "eins")) + "\x1C\x02\x19\x00\x09"s + "abc";
    EXPECT_EQ(lines(segment), (TLines{"Keywords = eins", "Keywords = abc"}));
}

TEST(IptcLines, WithoutIdentifierTheSearchStartsAtByteTwelve) {
    // A marker in the first twelve bytes is not looked at; the first one from there on starts the datasets.
    const std::string early = "\0\0\x1C\x02\x19\0\3abc\0\0"s;
    ASSERT_EQ(early.size(), 12U);
    EXPECT_EQ(lines(early + dataset(2, 101, "Deutschland") + dataset(2, 90, "Kiel")),
              (TLines{"Country/Primary Location Name = Deutschland", "City = Kiel"}));
    // Five zero bytes and an empty segment are both shorter than twelve bytes and give no lines.
    EXPECT_EQ(lines(std::string(5, '\0')), TLines{});
    EXPECT_EQ(lines(""), TLines{});
}

TEST(IptcLines, RealPhotos) {
    struct TCase {
        const char* File;
        TLines Expected;
    };
    const TCase cases[] = {
        // Resource blocks after the datasets are read as datasets too and give no lines.
        {"tests/87_OSError.jpg", {"Date created = 20051214", "Time created = 143947"}},
        {"tests/30-type_error.jpg", {"Copyright Notice = Francisco Gonzalez"}},
        {"xmp/no_exif.jpg", {"ByLine = CREDIT", "Image caption = Der Goalie bin ig", "Keywords = tag"}},
        {"xmp/BlueSquare.jpg",
         {"Image caption = XMPFiles BlueSquare test file, created in Photoshop CS2, saved as .psd, .jpg, and "
          ".tif.",
          "Object name = Blue Square Test File - .jpg", "Keywords = XMP", "Keywords = Blue Square",
          "Keywords = test file", "Keywords = Photoshop", "Keywords = .jpg"}},
        // Only the record version (a "SKIP" row), or no datasets at all.
        {"orientation/landscape_1.jpg", {}},
        {"exif-org/nikon-e950.jpg", {}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.File);
        TimgData image;
        // Every listed photo must carry an IPTC section, even the ones that are expected to give
        // no lines.
        ASSERT_TRUE(image.ReadImageFile(kPhotos + test.File));
        ASSERT_NE(image.IptcSection, nullptr);
        ASSERT_NE(image.Iptc, nullptr);
        EXPECT_EQ(image.Iptc->IptcLines(image.IptcSection->Bytes), test.Expected);
        // The IPTC section of the section list must show exactly the lines that IptcLines gives
        // for the stored bytes.
        const std::vector<TMetadataSection> sections = MetadataSections(image);
        const auto iptc = std::find_if(sections.begin(), sections.end(), [](const TMetadataSection& s) {
            return s.Kind == TSectionKind::Iptc;
        });
        ASSERT_NE(iptc, sections.end());
        EXPECT_EQ(iptc->Lines, test.Expected);
    }
}

} // namespace
