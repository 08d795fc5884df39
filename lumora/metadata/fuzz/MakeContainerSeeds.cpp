// SPDX-License-Identifier: MIT
// Writes the seeds of the container fuzz targets from the tests' builders:
//   make-container-seeds CORPUS_DIR   the folders fuzz-metadata-tiffraw, -isobmff and -raf, each seed led
//                                     by its target's selector byte;
//   make-container-seeds --samples DIR  the same files as plain images with their extensions, to compare
//                                     with another metadata reader by hand.
#include "lumora/metadata/tests/ContainerBuilder.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace containertest;
namespace fs = std::filesystem;

// One seed file: the target folder it belongs to, its file name, the byte that leads it in the
// corpus, and the image bytes.
struct TSeed {
    std::string Target; ///< fuzz target without "fuzz-metadata-"
    std::string Name;   ///< file name with the extension a camera gives it
    // Written before Bytes in corpus mode, where the target reads it as its first byte; for
    // example (2 << 3) | 7 = 23 gives magic index (23 >> 3) % 4 = 2 and extension index 23 % 8 =
    // 7.
    unsigned char Selector;
    std::string Bytes;
};

// A JPEG with one APP1 segment holding Exif built from a camera TIFF whose Exif directory gives
// 1920 by 1280 pixels.
std::string jpegWithExif(const std::string& make, const std::string& model, const std::string& date) {
    return exiftest::Jpeg({{0xE1, exiftest::ExifPayload(CameraTiff(make, model, date, 1920, 1280))}});
}

std::vector<TSeed> seeds() {
    // Selectors of fuzz-metadata-tiffraw: extension index (low three bits), magic index (next two):
    // 0 "II*\0", 1 "MM\0*", 2 "IIRO", 3 "IIU\0"; extensions: 0 .nef, 1 .nrw, 2 .arw, 4 .dng, 5 .tif, 7 none.
    const auto small = [](TRawLayout layout) {
        layout.PreviewBytes = 240;
        layout.ThumbBytes = 60;
        layout.SensorBytes = 400;
        return layout;
    };
    std::vector<TSeed> list;
    TRawLayout canon = small({});
    canon.Make = "Canon";
    canon.Model = "Canon EOS R5";
    canon.AfterHeader = std::string("CR\2\0\0\0\0\0", 8);
    canon.ExifWidth = 8192;
    canon.ExifHeight = 5464;
    canon.CanonSlices = true;
    canon.RawCompression = 6;
    canon.Cfa = false;
    // CanonNote needs its own TIFF offset; NotePosition finds it by building the file with
    // CanonNote(0) as a placeholder, whose size equals the final note's because only an offset
    // value differs.
    canon.MakerNote = CanonNote(NotePosition(canon, CanonNote(0)));
    // Selector 7 gives magic index 0 ("II*\0") and extension index 7 (no extension).
    list.push_back({"tiffraw", "canon.cr2", 7, TiffRaw(canon).Bytes});
    list.push_back({"tiffraw", "nikon.nef", 0, TiffRaw(small({})).Bytes});
    TRawLayout sony = small({});
    sony.Make = "SONY";
    sony.Model = "ILCE-7M4";
    sony.RawCompression = 32767;
    list.push_back({"tiffraw", "sony.arw", 2, TiffRaw(sony).Bytes});
    TRawLayout dng = small({});
    dng.Make = "Leica Camera AG";
    dng.Model = "LEICA Q2";
    dng.Dng = true;
    dng.RawCompression = 7;
    dng.SensorWidth = 8392;
    dng.SensorHeight = 5624;
    dng.CropWidth = 8368;
    dng.CropHeight = 5584;
    list.push_back({"tiffraw", "leica.dng", 4, TiffRaw(dng).Bytes});
    TRawLayout olympus = small({});
    olympus.Magic = "IIRO";
    olympus.Make = "OLYMPUS CORPORATION";
    olympus.Model = "E-M1MarkIII";
    olympus.MakerNote = OlympusNote(FakeJpeg(300, 'o'));
    // (2 << 3) | 7 = 23 writes "IIRO" over the header and passes no extension.
    list.push_back({"tiffraw", "olympus.orf", (2 << 3) | 7, TiffRaw(olympus).Bytes});
    const TTiffBuilder b(false);
    const std::string embedded = jpegWithExif("Panasonic", "DC-S5M2", "2023:02:03 04:05:06");
    // An RW2 directory written entry by entry, with the Exif-carrying JPEG as the undefined-type
    // value of tag 0x0002E.
    const TDir rw2{{b.Short(0x0002, {6024}), b.Short(0x0003, {4020}), b.Short(0x0004, {8}),
                    b.Short(0x0005, {12}), b.Short(0x0006, {4008}), b.Short(0x0007, {6012}),
                    TTiffBuilder::Raw(0x002E, 7, static_cast<std::uint32_t>(embedded.size()), embedded)}};
    // Selector 31 gives magic "IIU\0"; Build gets the same magic and 16 zero bytes between header
    // and directory.
    list.push_back({"tiffraw", "panasonic.rw2", (3 << 3) | 7,
                    b.Build({rw2}, -1, SensorData(400), std::string("IIU\0", 4), std::string(16, '\0'))});
    // (1 << 3) | 5 = 13 gives magic "MM\0*" and extension ".tif".
    list.push_back({"tiffraw", "scan.tif", (1 << 3) | 5,
                    CameraTiff("NIKON", "LS-50", "2020:01:02 03:04:05", 4000, 3000, true)});

    const std::string tiff = CameraTiff("Apple", "iPhone 15 Pro", "2024:09:10 11:12:13", 4032, 3024, true);
    THeifLayout heic;
    heic.Exif = ExifItem(tiff);
    list.push_back({"isobmff", "apple.heic", 6, Heif(heic)});
    THeifLayout avif = heic;
    avif.Major = "avif";
    avif.Compatible = {"mif1", "avif", "miaf"};
    // Stores the Exif payload in the meta box's idat and describes it as two extents split 40
    // bytes in.
    avif.ExifInIdat = true;
    avif.SplitExifAt = 40;
    list.push_back({"isobmff", "camera.avif", 7, Heif(avif)});
    THeifLayout version0 = heic;
    version0.IlocVersion = 0;
    // Covers iloc version 0 and an Exif payload with a zero header distance and no "Exif\0\0"
    // prefix.
    version0.Exif = ExifItem(tiff, false);
    list.push_back({"isobmff", "version0.heic", 6, Heif(version0)});
    const std::string cmt1 =
        b.Build({TDir{{b.Long(0x0100, {6000}), b.Long(0x0101, {4000}),
                       TTiffBuilder::Ascii(0x010F, std::string("Canon\0", 6)),
                       TTiffBuilder::Ascii(0x0110, std::string("Canon EOS R6\0", 13))}}});
    const std::string cmt2 =
        b.Build({TDir{{TTiffBuilder::Ascii(0x9003, std::string("2022:03:04 05:06:07\0", 20)),
                       b.Long(0xA002, {5472}), b.Long(0xA003, {3648})}}});
    // A TIFF written byte by byte: the 8-byte header, one entry (tag 0x0006, type 2, count 13,
    // offset 26), a zero next-directory offset; 8 + 2 + 12 + 4 = 26 puts the text right behind.
    const std::string cmt3 = "II" + Bytes(42, 2, false) + Bytes(8, 4, false) + Bytes(1, 2, false) +
                             Bytes(0x0006, 2, false) + Bytes(2, 2, false) + Bytes(13, 4, false) +
                             Bytes(26, 4, false) + Bytes(0, 4, false) + std::string("Canon EOS R6\0", 13);
    const std::string cmt4 = b.Build({TDir{{TTiffBuilder::Ascii(0x0001, std::string("N\0", 2))}}});
    list.push_back(
        {"isobmff", "canon.cr3", 7, Cr3({cmt1, cmt2, cmt3, cmt4}, FakeJpeg(200, 't'), FakeJpeg(400, 'p'))});

    // The raw directory's two entries each carry two big-endian 16-bit values.
    list.push_back({"raf", "fuji.raf", 7,
                    Raf("X-T5", jpegWithExif("FUJIFILM", "X-T5", "2024:11:12 13:14:15"),
                        {{0x0100, Bytes(5196, 2, true) + Bytes(7872, 2, true)},
                         {0x0111, Bytes(5152, 2, true) + Bytes(7728, 2, true)}})});
    return list;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes a failed write show up in the returned state.
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Samples mode needs exactly two arguments, corpus mode exactly one; anything else prints
    // usage and exits with 2.
    const bool samples = args.size() == 2 && args[0] == "--samples";
    if (args.size() != 1 && !samples) {
        std::cerr << "usage: make-container-seeds CORPUS_DIR | --samples DIR\n";
        return 2;
    }
    const fs::path root = args.back();
    for (const TSeed& seed : seeds()) {
        const fs::path folder = samples ? root : root / ("fuzz-metadata-" + seed.Target);
        fs::create_directories(folder);
        // Corpus files take ".bin", so "canon.cr2" and "canon.cr3" both become "canon.bin" but
        // land in different target folders; samples keep the camera extension in one folder.
        const fs::path name = samples ? fs::path(seed.Name) : fs::path(seed.Name).replace_extension(".bin");
        const std::string bytes =
            samples ? seed.Bytes : std::string(1, static_cast<char>(seed.Selector)) + seed.Bytes;
        // The first file that cannot be written ends the run with exit code 1.
        if (!writeFile(folder / name, bytes)) {
            std::cerr << "cannot write " << (folder / name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
