// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/ValueRendering.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Root of the sample photos; every Path in the tables below is relative to it.
const fs::path kPhotos = fs::path(LUMORA_TESTDATA_DIR) / "photos";

// Expected values for one sample photo, all held as text so that an empty string can stand for a
// value the reading must show as empty. Width and Height are turned into numbers only when Width
// is not empty.
struct TPhoto {
    const char* Path;
    const char* Make;
    const char* Model;
    const char* Date;
    const char* Width;  ///< ExifImageWidth; empty when the image has none
    // Checked only together with Width; in the table it is empty in exactly the rows where Width
    // is.
    const char* Height; ///< ExifImageLength
};

// Read once with an independent standard-library reading (tests/data/read_exif_table.py): texts up to
// their first zero byte, DateTimeOriginal else DateTime, the Exif image size.
const TPhoto kPhotoTable[] = {
    {"Canon_40D.jpg", "Canon", "Canon EOS 40D", "2008:05:30 15:56:01", "100", "68"},
    {"Canon_40D_photoshop_import.jpg", "", "", "2008:07:31 10:05:49", "100", "77"},
    {"Canon_DIGITAL_IXUS_400.jpg", "Canon", "Canon DIGITAL IXUS 400", "2004:08:27 13:52:55", "100", "75"},
    {"Canon_PowerShot_S40.jpg", "Canon", "Canon PowerShot S40", "2003:12:14 12:01:44", "2272", "1704"},
    {"Fujifilm_FinePix6900ZOOM.jpg", "FUJIFILM", "FinePix6900ZOOM", "2001:02:19 06:40:05", "100", "75"},
    {"Fujifilm_FinePix_E500.jpg", "FUJIFILM", "FinePix E500", "2006:08:17 09:24:48", "59", "100"},
    {"Kodak_CX7530.jpg", "EASTMAN KODAK COMPANY", "KODAK CX7530 ZOOM DIGITAL CAMERA", "2005:08:13 09:47:23",
     "100", "78"},
    {"Konica_Minolta_DiMAGE_Z3.jpg", "KONICA MINOLTA", "DiMAGE Z3", "2005:03:10 15:10:48", "70", "100"},
    {"Nikon_COOLPIX_P1.jpg", "NIKON", "COOLPIX P1", "2008:03:07 09:55:46", "100", "75"},
    {"Nikon_D70.jpg", "NIKON CORPORATION", "NIKON D70", "2008:03:15 09:52:01", "100", "66"},
    {"Olympus_C8080WZ.jpg", "OLYMPUS CORPORATION", "C8080WZ", "2006:10:22 15:44:29", "100", "72"},
    {"PaintTool_sample.jpg", "", "", "", "88", "100"},
    {"Panasonic_DMC-FZ30.jpg", "Panasonic", "DMC-FZ30", "2008:07:16 11:33:20", "100", "75"},
    {"Pentax_K10D.jpg", "PENTAX Corporation", "PENTAX K10D", "2008:05:04 16:47:24", "100", "72"},
    {"Reconyx_HC500_Hyperfire.jpg", "", "", "", "2048", "1536"},
    {"Ricoh_Caplio_RR330.jpg", "Caplio", "RR330", "2004:08:31 19:52:58", "100", "75"},
    {"Samsung_Digimax_i50_MP3.jpg", "Samsung Techwin", "<Digimax i50 MP3, Samsung #1 MP3>",
     "2006:08:15 17:50:57", "100", "75"},
    {"Sony_HDR-HC3.jpg", "SONY", "HDR-HC3", "2007:06:15 04:42:32", "100", "64"},
    {"WWL_(Polaroid)_ION230.jpg", "WWL", "ION230", "2026:11:24 14:41:16", "75", "100"},
    {"corrupted.jpg", "OLYMPUS IMAGING CORP.", "u1020,S1020", "2015:09:08 11:02:17", "3648", "2736"},
    {"long_description.jpg", "", "", "2008:07:31 10:50:00", "100", "73"},
    {"exif-org/canon-ixus.jpg", "Canon", "Canon DIGITAL IXUS", "2001:06:09 15:17:32", "640", "480"},
    {"exif-org/fujifilm-dx10.jpg", "FUJIFILM", "DX-10", "2001:04:12 20:33:14", "1024", "768"},
    {"exif-org/fujifilm-finepix40i.jpg", "FUJIFILM", "FinePix40i", "2000:08:04 18:22:57", "2400", "1800"},
    {"exif-org/fujifilm-mx1700.jpg", "FUJIFILM", "MX-1700ZOOM", "2000:09:02 14:30:10", "640", "480"},
    {"exif-org/kodak-dc210.jpg", "Eastman Kodak Company", "DC210 Zoom (V05.00)", "2000:10:26 16:46:51", "",
     ""},
    {"exif-org/kodak-dc240.jpg", "EASTMAN KODAK COMPANY", "KODAK DC240 ZOOM DIGITAL CAMERA",
     "1999:05:25 21:00:09", "1280", "960"},
    {"exif-org/nikon-e950.jpg", "NIKON", "E950", "2001:04:06 11:51:40", "1600", "1200"},
    {"exif-org/olympus-c960.jpg", "OLYMPUS OPTICAL CO.,LTD", "C960Z,D460Z", "2000:11:07 10:41:43", "1280",
     "960"},
    {"exif-org/ricoh-rdc5300.jpg", "RICOH", "RDC-5300", "2000:05:31 21:50:40", "1792", "1200"},
    {"exif-org/sanyo-vpcg250.jpg", "SANYO Electric Co.,Ltd.", "SR6", "1998:01:01 00:00:00", "640", "480"},
    {"exif-org/sanyo-vpcsx550.jpg", "SANYO Electric Co.,Ltd.", "SX113", "2000:11:18 21:14:19", "640", "480"},
    {"exif-org/sony-cybershot.jpg", "SONY", "CYBERSHOT", "2000:09:30 10:59:45", "640", "480"},
    {"exif-org/sony-d700.jpg", "SONY", "DSC-D700", "1998:12:01 14:22:36", "1344", "1024"},
    {"gps/DSCN0010.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:28:39", "640", "480"},
    {"gps/DSCN0012.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:29:49", "640", "480"},
    {"gps/DSCN0021.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:38:20", "640", "480"},
    {"gps/DSCN0025.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:43:21", "640", "480"},
    {"gps/DSCN0027.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:44:01", "640", "480"},
    {"gps/DSCN0029.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:46:53", "640", "480"},
    {"gps/DSCN0038.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:52:15", "640", "480"},
    {"gps/DSCN0040.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 16:55:37", "640", "480"},
    {"gps/DSCN0042.jpg", "NIKON", "COOLPIX P6000", "2008:10:22 17:00:07", "640", "480"},
    {"orientation/landscape_1.jpg", "", "", "", "", ""},
    {"orientation/landscape_2.jpg", "", "", "", "600", "450"},
    {"orientation/landscape_3.jpg", "", "", "", "600", "450"},
    {"orientation/landscape_4.jpg", "", "", "", "600", "450"},
    {"orientation/landscape_5.jpg", "", "", "", "450", "600"},
    {"orientation/landscape_6.jpg", "", "", "", "450", "600"},
    {"orientation/landscape_7.jpg", "", "", "", "450", "600"},
    {"orientation/landscape_8.jpg", "", "", "", "450", "600"},
    {"orientation/portrait_1.jpg", "", "", "", "", ""},
    {"orientation/portrait_2.jpg", "", "", "", "450", "600"},
    {"orientation/portrait_3.jpg", "", "", "", "450", "600"},
    {"orientation/portrait_4.jpg", "", "", "", "450", "600"},
    {"orientation/portrait_5.jpg", "", "", "", "600", "450"},
    {"orientation/portrait_6.jpg", "", "", "", "600", "450"},
    {"orientation/portrait_7.jpg", "", "", "", "600", "450"},
    {"orientation/portrait_8.jpg", "", "", "", "600", "450"},
    {"tests/11-tests.jpg", "Canon", "Canon DIGITAL IXUS 40", "2007:09:03 16:03:45", "2272", "1704"},
    {"tests/22-canon_tags.jpg", "Canon", "Canon PowerShot SD300", "2007:11:29 16:16:21", "1600", "1200"},
    {"tests/28-hex_value.jpg", "Canon", "Canon DIGITAL IXUS 40", "2008:08:21 14:53:03", "1704", "2272"},
    // tests/30-type_error.jpg: not readable here
    {"tests/32-lens_data.jpeg", "NIKON CORPORATION", "NIKON D300", "2012:07:14 16:30:12", "0", "0"},
    {"tests/33-type_error.jpg", "Canon", "Canon PowerShot G9", "2008:05:25 19:31:26", "2560", "1600"},
    {"tests/35-empty.jpg", "CASIO COMPUTER CO.,LTD", "EX-Z750", "2005:07:19 18:25:29", "2164", "1626"},
    {"tests/36-memory_error.jpg", "CASIO COMPUTER CO.,LTD.", "EX-M2", "2002:04:21 00:30:33", "1600", "1200"},
    {"tests/42_IndexError.jpg", "OLYMPUS IMAGING CORP.", "E-P3", "2014:08:23 13:05:43", "4032", "3024"},
    {"tests/45-gps_ifd.jpg", "Polyphony Digital Inc.", "Gran Turismo 5", "2012:06:23 06:55:49", "1600",
     "900"},
    {"tests/67-0_length_string.jpg", "samsung", "SM-G930F", "2016:09:12 10:05:31", "4032", "2012"},
    {"tests/87_OSError.jpg", "NIKON CORPORATION", "NIKON D70s", "2005:12:14 14:39:47", "1488", "2240"},
    {"xmp/BlueSquare.jpg", "", "", "2005:09:07 15:09:51", "360", "216"},
};

// Drops every trailing dot and space, however many: "Abc.." and "Abc . " both become "Abc", and a
// text of dots alone becomes empty. Since both sides pass through it, a stored value that really
// ends in a dot, such as one ending in "Co.", still matches.
std::string withoutTrailingDots(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The reader shows zero padding inside an ASCII value as dots.
bool sameText(const std::string& shown, const std::string& stored) {
    // Only the shown text goes through TrimText; the stored value is compared as the table holds
    // it, apart from its trailing dots and spaces.
    return withoutTrailingDots(TrimText(shown)) == withoutTrailingDots(stored);
}

// Reads at most limit bytes in binary mode. Resizing to gcount makes a file shorter than limit
// come back as exactly its own bytes, without trailing zeros.
std::string readPrefix(const fs::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Collects every regular file below kPhotos whose extension is exactly ".jpg", ".jpeg" or ".tiff".
// The comparison is case-sensitive, so files ending in ".JPG" or ".tif" are left out.
std::vector<fs::path> allPhotos() {
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kPhotos)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".jpg" || ext == ".jpeg" || ext == ".tiff")) {
            paths.push_back(entry.path());
        }
    }
    // Directory iteration order is unspecified; sorting fixes the order in which photos are
    // visited, which the mutation test needs for its random sequence to repeat from run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Every row of kPhotoTable is read in full, and its maker, model, date and Exif image size are
// compared with the table.
TEST(RealPhotosTest, MakerModelDateAndSizeAgreeWithAnIndependentReading) {
    for (const TPhoto& photo : kPhotoTable) {
        TimgData image(255);
        // ASSERT stops the whole test at the first photo that fails, because the checks below
        // dereference image.Exif.
        ASSERT_TRUE(image.ReadImageFile((kPhotos / photo.Path).string())) << photo.Path;
        ASSERT_TRUE(image.HasExif()) << photo.Path;
        // Showing every section reads the thumbnail directory too; its values must not replace these.
        static_cast<void>(MetadataSections(image));
        EXPECT_EQ(image.ErrorText, "<none>") << photo.Path;
        const TImageInfo& exif = *image.Exif;
        EXPECT_TRUE(sameText(exif.CameraMake, photo.Make)) << photo.Path << ": " << exif.CameraMake;
        EXPECT_TRUE(sameText(exif.CameraModel, photo.Model)) << photo.Path << ": " << exif.CameraModel;
        EXPECT_TRUE(sameText(exif.DateTime, photo.Date)) << photo.Path << ": " << exif.DateTime;
        // An empty Width skips the size check, while "0" is checked as a real value:
        // "tests/32-lens_data.jpeg" must read as 0 by 0.
        if (*photo.Width != '\0') {
            EXPECT_EQ(exif.Width, std::stoi(photo.Width)) << photo.Path;
            EXPECT_EQ(exif.Height, std::stoi(photo.Height)) << photo.Path;
        }
    }
}

// Pins three shown values. Two summary sizes must come from the main directory rather than the
// thumbnail's, and a SubjectDistance numerator of 4294967295 must print unsigned.
TEST(RealPhotosTest, ValuesThatWereWrongOnce) {
    struct TCase {
        const char* Path;
        const char* Tag; ///< tag name, or "Dimensions" for the summary line
        const char* Expected;
    };
    const TCase cases[] = {
        // The thumbnail directory's sizes were shown as the photo's (80 x 60, 96 x 72).
        {"exif-org/sony-d700.jpg", "Dimensions", "1344 x 1024"},
        {"exif-org/kodak-dc210.jpg", "Dimensions", "0 x 0"},
        // An unsigned rational of 2^32 - 1 (distance: infinity) was shown as -1/1.
        {"tests/87_OSError.jpg", "SubjectDistance", "4294967295/1"},
    };
    for (const TCase& c : cases) {
        TimgData image;
        ASSERT_TRUE(image.ReadImageFile((kPhotos / c.Path).string())) << c.Path;
        // Built before the summary, so the thumbnail directory has been read by the time
        // SummaryText runs; only then would a thumbnail size that replaced the photo's show in the
        // check.
        static_cast<void>(MetadataSections(image));
        if (std::string(c.Tag) == "Dimensions") {
            const std::string summary = SummaryText(image);
            // The search includes the CRLF on both sides, so "1344 x 1024" cannot match inside a
            // longer number or another line. It also requires Dimensions to be neither the first
            // nor the last line of the summary.
            EXPECT_NE(summary.find(std::string("\r\nDimensions: ") + c.Expected + "\r\n"), std::string::npos)
                << c.Path << ": " << summary;
        } else {
            EXPECT_EQ(image.Exif->TagValue(c.Tag), c.Expected) << c.Path;
        }
    }
}

// Files with damaged, missing or unusual metadata, each checked for the return value, the error
// text, HasExif and the five cells of the image list.
TEST(RealPhotosTest, CorruptAndUnusualFilesGiveTheirTexts) {
    struct TCase {
        const char* Path;
        // Expected return of ReadImageFile; in these cases it is false only together with "Not an
        // EXIF file".
        bool Result;
        const char* ErrorText;
        // Can be true with no tags at all (an Exif segment with a bad header) and false after a
        // successful read (a file holding only a comment).
        bool HasExif;
        // By the corrupted.jpg row, the cells are size, date, time (with a leading space), model
        // and make. "-" fills all five without Exif data, while "x" and ".." appear for size and
        // date when the Exif data holds no values.
        std::vector<std::string> Cells;
    };
    const std::vector<TCase> cases = {
        // XMP packet in the first APP1: an Exif segment with a bad header, no tags.
        {"invalid/image00971.jpg", true, "<none>", true, {"x", "..", "", "", ""}},
        {"invalid/image02206.jpg", true, "<none>", true, {"x", "..", "", "", ""}},
        {"xmp/no_exif.jpg", true, "<none>", true, {"x", "..", "", "", ""}},
        // No metadata among the first segments.
        {"exif-org/olympus-d320l.jpg", false, "Not an EXIF file", false, {"-", "-", "-", "-", "-"}},
        // Comment only.
        {"exif-org/sony-powershota5.jpg", true, "<none>", false, {"-", "-", "-", "-", "-"}},
        {"corrupted.jpg",
         true,
         "<none>",
         true,
         {"2736x3648", "08.09.2015", " 11:02:17", "u1020,S1020", "OLYMPUS IMAGING CORP."}},
        {"tests/30-type_error.jpg", true, "<none>", true, {"x", "07.07.2013", " 17:20:59", "", ""}},
        // A TIFF without Exif data: its IFD0 (found through the header, behind the pixel data) gives the
        // size (174 x 38 for exiftool too).
        {"tiff/Arbitro.tiff", true, "<none>", true, {"38x174", "..", "", "", ""}},
        {"README", false, "Not an EXIF file", false, {"-", "-", "-", "-", "-"}},
    };
    for (const TCase& c : cases) {
        TimgData image;
        // EXPECT rather than ASSERT, so a read with the wrong result still has its texts and cells
        // checked.
        EXPECT_EQ(image.ReadImageFile((kPhotos / c.Path).string()), c.Result) << c.Path;
        EXPECT_EQ(image.ErrorText, c.ErrorText) << c.Path;
        EXPECT_EQ(image.HasExif(), c.HasExif) << c.Path;
        EXPECT_EQ(ImageListCells(image), c.Cells) << c.Path;
    }
}

// The sections that come from the Exif data (general, maker, thumbnail tags), as the viewer shows them.
std::vector<TMetadataSection> exifSections(TimgData& image) {
    // Keeps the general, maker and thumbnail sections by removing the Comment and IPTC kinds.
    // Those may lie behind the Exif segment and so differ between an Exif-only read and a full
    // one.
    std::vector<TMetadataSection> sections = MetadataSections(image);
    std::erase_if(sections, [](const TMetadataSection& section) {
        return section.Kind == TSectionKind::Comment || section.Kind == TSectionKind::Iptc;
    });
    return sections;
}

// The image list reads only up to the Exif segment; what it shows must be what a full read shows, for
// every layout of the photos (APP0 first, several APP1, XMP in the first APP1, comments, IPTC, TIFF) and
// for copies cut inside and behind their Exif segment.
TEST(RealPhotosTest, ExifOnlyReadGivesTheExifDataOfAFullRead) {
    // Holds the cut copies and is removed at the end of the test.
    const fs::path dir = exiftest::FreshTempDir("lumora-metadata-exif-only");
    std::vector<fs::path> files = allPhotos();
    // Three photos cut at four lengths each add twelve files to the sorted sample list.
    for (const char* name : {"exif-org/nikon-e950.jpg", "Nikon_D70.jpg", "tests/87_OSError.jpg"}) {
        // A cut beyond the end of a photo copies it whole, because substr stops at the end of the
        // string.
        const std::string photo = readPrefix(kPhotos / name, 1 << 20);
        for (const std::size_t cut : {30u, 2000u, 9000u, 17000u}) {
            // A copy's name is the stem, a dash and the cut: cut 2000 of "x.jpg" gives
            // "x-2000.jpg". The three photos therefore need distinct stems.
            files.push_back(dir / (fs::path(name).stem().string() + "-" + std::to_string(cut) + ".jpg"));
            // The temporary stream is flushed and closed at the end of the statement, before the
            // copy is read.
            std::ofstream(files.back(), std::ios::binary) << photo.substr(0, cut);
        }
    }
    for (const fs::path& path : files) {
        TimgData full;
        TimgData exifOnly;
        const bool fullResult = full.ReadImageFile(path.string());
        // Both reads must agree on the result, the error text, HasExif, the list cells and every
        // line of the Exif sections.
        EXPECT_EQ(exifOnly.ReadImageFile(path.string(), TReadExtent::ExifOnly), fullResult) << path;
        EXPECT_EQ(exifOnly.ErrorText, full.ErrorText) << path;
        EXPECT_EQ(exifOnly.HasExif(), full.HasExif()) << path;
        EXPECT_EQ(ImageListCells(exifOnly), ImageListCells(full)) << path;
        const std::vector<TMetadataSection> expected = exifSections(full);
        const std::vector<TMetadataSection> sections = exifSections(exifOnly);
        // ASSERT on the count keeps the loop below from indexing past the end of the shorter
        // vector.
        ASSERT_EQ(sections.size(), expected.size()) << path;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            // Only Lines is compared for each section.
            EXPECT_EQ(sections[i].Lines, expected[i].Lines) << path;
        }
    }
    // What lies behind the Exif segment is not read.
    TimgData exifOnly;
    ASSERT_TRUE(
        exifOnly.ReadImageFile((kPhotos / "exif-org/nikon-e950.jpg").string(), TReadExtent::ExifOnly));
    // The Exif-only read leaves IptcSection null while a full read of the same file sets it, which
    // shows the bytes behind the Exif segment were not read.
    EXPECT_EQ(exifOnly.IptcSection, nullptr);
    TimgData full;
    ASSERT_TRUE(full.ReadImageFile((kPhotos / "exif-org/nikon-e950.jpg").string()));
    EXPECT_NE(full.IptcSection, nullptr);
    fs::remove_all(dir);
}

// Copies of one photo cut at seven lengths must read without failing, report the cut length as
// FileSize and still render their sections and summary.
TEST(RealPhotosTest, TruncatedCopiesReadWithoutFailure) {
    const fs::path dir = exiftest::FreshTempDir("lumora-metadata-truncated");
    const std::string photo = readPrefix(kPhotos / "exif-org" / "nikon-e950.jpg", 1 << 20);
    // Cut inside the SOI, the Exif segment's length, its TIFF header, its directories and after it.
    for (const std::size_t cut : {1u, 5u, 20u, 40u, 300u, 3000u, 9000u}) {
        const fs::path path = dir / ("cut" + std::to_string(cut) + ".jpg");
        std::ofstream(path, std::ios::binary) << photo.substr(0, cut);
        TimgData image;
        const bool ok = image.ReadImageFile(path.string());
        // Of these cuts, 1, 5 and 20 give false and 40 and longer give true, so a copy must reach
        // past the APP0 segment to read.
        EXPECT_EQ(ok, cut > 20) << cut << ": the APP0 segment ends at 20";
        EXPECT_EQ(image.ErrorText, ok ? "<none>" : "Not an EXIF file") << cut;
        // FileSize is the length on disk, which here equals the cut even when the read fails.
        EXPECT_EQ(image.FileSize, static_cast<std::int64_t>(cut));
        // The results are dropped; the calls only have to finish on a short, partly read image.
        static_cast<void>(MetadataSections(image));
        static_cast<void>(SummaryText(image));
    }
    fs::remove_all(dir);
}

// Every photo plus a few hundred deterministic mutations of them: bit flips, truncations and random
// bytes written into segment lengths and IFD offsets. Meant for the sanitizer build: nothing may crash
// or touch memory outside the data.
TEST(RealPhotosTest, MutatedCopiesNeverCrash) {
    // A fixed seed, together with the sorted file list, makes every run apply the same mutations.
    std::mt19937 random(20260101);
    // Each photo gives five exercises, the original plus four rounds, so more than 400 reads needs
    // at least 81 photos.
    int reads = 0;
    for (const fs::path& path : allPhotos()) {
        const bool tiff = path.extension() == ".tiff";
        // Only the first 128 KiB are read, so both the mutations and the reads work on that
        // prefix.
        const std::string original = readPrefix(path, 128 * 1024);
        // For a TIFF, the first call gets the buffer without its first 8 bytes and false, and the
        // second gets the whole buffer and true. A JPEG is passed whole with false both times. All
        // three views are rendered afterwards.
        const auto exercise = [&reads, tiff](const std::string& bytes) {
            TimgData image;
            // std::min keeps substr from throwing std::out_of_range when a truncated copy is
            // shorter than 8 bytes; such a copy gives an empty string.
            image.ReadImageBytes(tiff ? bytes.substr(std::min<std::size_t>(8, bytes.size())) : bytes, false);
            image.ReadImageBytes(bytes, tiff);
            static_cast<void>(MetadataSections(image));
            static_cast<void>(SummaryText(image));
            static_cast<void>(ImageListCells(image));
            ++reads;
        };
        exercise(original);
        // Positions of segment length fields and of the Exif TIFF header.
        std::vector<std::size_t> lengthFields;
        std::size_t tiffStart = tiff ? 0 : std::string::npos;
        // Walks the JPEG markers from offset 2, right after SOI, recording at most 20 length
        // fields. Each length is big-endian and counts its own two bytes, so a marker at 2 with
        // length 16 puts the next marker at 20.
        for (std::size_t pos = 2; !tiff && pos + 4 <= original.size() && lengthFields.size() < 20;) {
            // Anything other than 0xFF where a marker should start ends the walk.
            if (static_cast<unsigned char>(original[pos]) != 0xFF) {
                break;
            }
            lengthFields.push_back(pos + 2);
            // "Exif" follows the length field, and the TIFF header follows the six-byte "Exif\0\0"
            // identifier at pos + 10. Only the first such segment is recorded. The loop condition
            // keeps pos + 4 within the string, so compare does not throw.
            if (original.compare(pos + 4, 4, "Exif") == 0 && tiffStart == std::string::npos) {
                tiffStart = pos + 10;
            }
            // Entropy-coded data, not segments, follows the start-of-scan marker, so the walk
            // stops there.
            if (static_cast<unsigned char>(original[pos + 1]) == 0xDA) {
                break;
            }
            pos += 2 + ((static_cast<unsigned char>(original[pos + 2]) << 8) |
                        static_cast<unsigned char>(original[pos + 3]));
        }
        // Four rounds, one per kind of mutation, each on a fresh copy of the original.
        for (int round = 0; round < 4; ++round) {
            std::string bytes = original;
            // Draws uniformly from 0 to limit - 1. A limit of 0 is treated as 1, so the range
            // stays valid and yields 0.
            const auto anywhere = [&](std::size_t limit) {
                return std::uniform_int_distribution<std::size_t>(0, std::max<std::size_t>(1, limit) -
                                                                         1)(random);
            };
            // Mutations stay within the first 70000 bytes, where the metadata is taken to lie.
            const std::size_t metadataEnd = std::min<std::size_t>(bytes.size(), 70000);
            switch (round) {
            case 0: // bit flips in the metadata
                for (int i = 0; i < 16; ++i) {
                    // Flips one random bit of a random byte, 16 times.
                    bytes[anywhere(metadataEnd)] ^= static_cast<char>(1u << (random() % 8));
                }
                break;
            case 1: // truncation
                // The new length lies below metadataEnd, so a non-empty copy always loses at least
                // its last byte.
                bytes.resize(anywhere(metadataEnd));
                break;
            case 2: // a segment length replaced or a byte inserted into it
                if (!lengthFields.empty()) {
                    const std::size_t field = lengthFields[anywhere(lengthFields.size())];
                    if (random() % 2 == 0) {
                        // Both bytes of the length are replaced with random bytes.
                        bytes[field] = static_cast<char>(random());
                        bytes[field + 1] = static_cast<char>(random());
                    } else {
                        // An inserted byte shifts everything behind it by one, so the length reads
                        // from the wrong bytes and every later offset is one off.
                        bytes.insert(field, 1, static_cast<char>(random()));
                    }
                }
                break;
            default: // IFD offsets and entry value offsets replaced by random values
                if (tiffStart != std::string::npos && tiffStart + 8 < bytes.size()) {
                    for (int i = 0; i < 8; ++i) {
                        // The first write hits the IFD0 offset in bytes 4 to 7 of the TIFF header.
                        // The others hit the value-or-offset field, 8 bytes into a 12-byte entry,
                        // of one of the first 20 entries of a directory taken to start at
                        // tiffStart + 8 after its 2-byte count. Entry 3 gives tiffStart + 54.
                        const std::size_t at =
                            i == 0 ? tiffStart + 4 : tiffStart + 8 + 2 + 12 * anywhere(20) + 8;
                        // The computed position can lie past the end of the copy, so each byte is
                        // bounds-checked.
                        for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) {
                            bytes[at + k] = static_cast<char>(random());
                        }
                    }
                }
                break;
            }
            exercise(bytes);
        }
    }
    EXPECT_GT(reads, 400);
}

} // namespace
