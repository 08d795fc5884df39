// SPDX-License-Identifier: MIT
#include "lumora/metadata/PhotoFileTypes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// PhotoFamilyOfName judges a path by the extension of its last component alone, compared without
// regard to case. So "r.jpg.xmp" counts as XMP and thus as no photo, and "/a.jpg/b" has no
// extension at all. ".jpg", "jpg" and "t." all have an empty extension, and ".jpgx" matches
// nothing.
TEST(PhotoFileTypes, FamiliesByExtensionInAnyCase) {
    const std::pair<const char*, TPhotoFamily> cases[] = {
        {"a.jpg", TPhotoFamily::Jpeg},     {"/x/B.JPEG", TPhotoFamily::Jpeg}, {"c.Jpe", TPhotoFamily::Jpeg},
        {"IMG_1.CR2", TPhotoFamily::Raw},  {"d.cr3", TPhotoFamily::Raw},      {"e.NEF", TPhotoFamily::Raw},
        {"f.arw", TPhotoFamily::Raw},      {"g.dng", TPhotoFamily::Raw},      {"h.RAF", TPhotoFamily::Raw},
        {"i.rw2", TPhotoFamily::Raw},      {"j.orf", TPhotoFamily::Raw},      {"k.HEIC", TPhotoFamily::Heif},
        {"l.heif", TPhotoFamily::Heif},    {"m.hif", TPhotoFamily::Heif},     {"n.avif", TPhotoFamily::Heif},
        {"o.tif", TPhotoFamily::Tiff},     {"p.TIFF", TPhotoFamily::Tiff},    {"q.xmp", TPhotoFamily::None},
        {"r.jpg.xmp", TPhotoFamily::None}, {".jpg", TPhotoFamily::None},      {"jpg", TPhotoFamily::None},
        {"/a.jpg/b", TPhotoFamily::None},  {"s.jpgx", TPhotoFamily::None},    {"t.", TPhotoFamily::None},
    };
    for (const auto& [name, family] : cases) {
        // The streamed name labels a failure, since nothing else in the loop tells which pair went
        // wrong.
        EXPECT_EQ(PhotoFamilyOfName(name), family) << name;
    }
}

// Parse takes a comma-separated list in any case, with spaces around entries and aliases (jpg,
// tif, heif, avif). An empty text, an unknown entry or an empty entry after a trailing comma
// rejects the whole list. By these cases the three flags are raw, HEIF and TIFF, and JPEG is
// implied, so "jpeg" alone gives the default. Text always writes jpeg, raw, heic, tiff in that
// order: "TIFF, Raw" becomes "jpeg,raw,tiff".
TEST(PhotoFileTypes, ListedTypesReadAndWrittenAsOnTheCommandLine) {
    struct Case {
        const char* text;
        std::optional<TListedTypes> types;
        const char* written; // how the parsed list is written back
    };
    const Case cases[] = {
        {"jpeg", TListedTypes{}, "jpeg"},
        {"jpeg,raw,heic,tiff", TListedTypes{true, true, true}, "jpeg,raw,heic,tiff"},
        {"TIFF, Raw", TListedTypes{true, false, true}, "jpeg,raw,tiff"},
        {"avif", TListedTypes{false, true, false}, "jpeg,heic"},
        {"heif,tif,jpg", TListedTypes{false, true, true}, "jpeg,heic,tiff"},
        {"", std::nullopt, ""},
        {"  ", std::nullopt, ""},
        {"jpeg,png", std::nullopt, ""},
        {"raw,", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<TListedTypes> types = TListedTypes::Parse(c.text);
        // ASSERT ends the test on a mismatch, so the lines below never dereference an empty
        // optional.
        ASSERT_EQ(types.has_value(), c.types.has_value());
        if (types) {
            EXPECT_EQ(*types, *c.types);
            EXPECT_EQ(types->Text(), c.written);
            // The written text must parse back to the same value, so Text output is valid
            // command-line input.
            EXPECT_EQ(TListedTypes::Parse(types->Text()), types);
        }
    }
    // JPEG files are always listed; nothing else is by default.
    const TListedTypes byDefault;
    EXPECT_TRUE(byDefault.ListsName("a.JPG"));
    EXPECT_FALSE(byDefault.ListsName("a.cr2"));
    EXPECT_FALSE(byDefault.ListsName("a.heic"));
    EXPECT_FALSE(byDefault.ListsName("a.tif"));
    // Even with every flag set, an XMP file is not listed, as its family is None.
    EXPECT_FALSE(TListedTypes({true, true, true}).ListsName("a.xmp"));
}

TEST(PhotoFileTypes, RawFilesPairWithTheJpegOfTheirNameInTheirFolder) {
    const std::vector<fs::path> found = {
        "/p/a.jpg",   "/p/a.CR2",              // a pair, the JPEG first
        "/p/b.nef",   "/p/b.JPG",              // a pair, the raw file first: the JPEG leads all the same
        "/p/c.dng",   "/p/c.arw", "/p/c.jpeg", // the JPEG takes one raw file; the other stays
        "/q/a.cr2",                            // another folder: no pair with /p/a.jpg
        "/p/d.e.cr2", "/p/d.jpg",              // another name before the extension
        "/p/f.heic",  "/p/f.jpg",              // a HEIC file is no companion
        "/p/g.cr2",                            // a raw file alone
    };
    std::vector<fs::path> files = found;
    const TRawCompanions companions = PairRawWithJpeg(files);
    const std::vector<fs::path> left = {"/p/a.jpg",   "/p/b.JPG", "/p/c.arw",  "/p/c.jpeg", "/q/a.cr2",
                                        "/p/d.e.cr2", "/p/d.jpg", "/p/f.heic", "/p/f.jpg",  "/p/g.cr2"};
    EXPECT_EQ(files, left);
    // Indices count in the shortened list: c.jpeg is entry 6 of found but entry 3 of files once
    // the two raw files before it are gone.
    const TRawCompanions expected = {{0, "/p/a.CR2"}, {1, "/p/b.nef"}, {3, "/p/c.dng"}};
    EXPECT_EQ(companions, expected);

    std::vector<fs::path> jpegsOnly = {"/p/a.jpg", "/p/b.jpg"};
    EXPECT_TRUE(PairRawWithJpeg(jpegsOnly).empty());
    EXPECT_EQ(jpegsOnly.size(), 2U);
}

// RawCompanionOf looks on disk beside a JPEG for a regular file of the same name with a raw
// extension. The path it returns keeps the case of the name on disk, as "a.RW2" shows.
TEST(PhotoFileTypes, RawCompanionIsFoundBesideAJpegOnly) {
    const fs::path folder = fs::path(testing::TempDir()) / "raw-companion";
    // Clearing first keeps files from an earlier run from turning into companions.
    fs::remove_all(folder);
    fs::create_directories(folder / "x.NEF"); // a folder of that name is no companion
    for (const char* name : {"a.jpg", "a.RW2", "b.JPG", "c.jpg", "c.CR2", "c.cr3", "d.cr2", "x.jpg"}) {
        // The temporary stream writes one byte and closes at the end of the statement, so each
        // file exists before the lookups.
        std::ofstream(folder / name) << "x";
    }
    EXPECT_EQ(RawCompanionOf(folder / "a.jpg"), folder / "a.RW2");
    EXPECT_EQ(RawCompanionOf(folder / "b.JPG"), std::nullopt);
    EXPECT_EQ(RawCompanionOf(folder / "c.jpg"), folder / "c.CR2")
        << "one raw file, in the order of the extensions";
    EXPECT_EQ(RawCompanionOf(folder / "d.cr2"), std::nullopt) << "only a JPEG has a companion";
    EXPECT_EQ(RawCompanionOf(folder / "x.jpg"), std::nullopt);
    fs::remove_all(folder);
}

} // namespace
