// SPDX-License-Identifier: MIT
#include "lumora/imaging/PictureMemoryCache.h"
#include "lumora/imaging/ThumbnailCache.h"
#include "lumora/imaging/ThumbnailProvider.h"
#include "lumora/imaging/UprightDecoder.h"
#include "lumora/imaging/tests/ImagingTestFiles.h"
#include "support/NativePath.h"

#include <QCryptographicHash>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace imagingtest;

/// The photo decoded upright and scaled to fit `size` as a reference for thumbnails of it.
QImage scaledPhoto(const fs::path& file, int size) {
    // Decoded with an empty QSize and no error string, then scaled here only when its longer side
    // exceeds size, so a photo already within size is compared as it is; this is how the
    // PhotoSmallerThanTheSize case expects 100 x 68 and not an enlarged picture.
    QImage picture;
    EXPECT_TRUE(LoadUprightJpegToFit(file, QSize(), &picture, nullptr)) << file;
    if (std::max(picture.width(), picture.height()) <= size) {
        return picture;
    }
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

/// The tEXt chunks of a PNG file, read chunk by chunk.
std::map<std::string, std::string> pngTextChunks(const std::string& png) {
    std::map<std::string, std::string> texts;
    // A PNG file starts with an 8-byte signature, so the first chunk begins at offset 8.
    std::size_t pos = 8;
    // Each chunk is a 4-byte big-endian length, a 4-byte type, length bytes of data and a 4-byte
    // CRC, so a whole chunk needs at least 12 bytes; the loop stops when fewer remain.
    while (pos + 12 <= png.size()) {
        const std::size_t length =
            (static_cast<std::size_t>(static_cast<unsigned char>(png[pos])) << 24) |
            (static_cast<std::size_t>(static_cast<unsigned char>(png[pos + 1])) << 16) |
            (static_cast<std::size_t>(static_cast<unsigned char>(png[pos + 2])) << 8) |
            static_cast<unsigned char>(png[pos + 3]);
        const std::string type = png.substr(pos + 4, 4);
        if (type == "tEXt") {
            // A tEXt chunk's data is a keyword, one zero byte, then the text, uncompressed; zTXt
            // and iTXt chunks are skipped, so their keys never appear in the map.
            const std::string data = png.substr(pos + 8, length);
            const std::size_t separator = data.find('\0');
            texts[data.substr(0, separator)] = data.substr(separator + 1);
        }
        // Step over length, type, data and CRC to the next chunk.
        pos += 12 + length;
    }
    return texts;
}

// Only the permission bits are kept, so comparisons against owner_read | owner_write or owner_all
// ignore any other mode bits.
fs::perms permissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

std::size_t filesBelow(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code code;
    // The error_code overload never throws: a folder that is missing or is a plain file ends the
    // loop at once and counts as 0 files, and an error met while walking stops the count there.
    for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        count += it->is_regular_file() ? 1 : 0;
    }
    return count;
}

// Read through stat because, in C++17, fs::file_time_type's clock need not count from the Unix
// epoch; whole seconds since the epoch are what the Thumb::MTime key is compared against.
std::int64_t modificationSeconds(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mtim.tv_sec;
}

class ThumbnailTest : public ::testing::Test {
protected:
    // Sources is a bit set of the thumbnail sources; the default allows every one, and tests
    // narrow it to prove where a picture came from.
    TThumbnailSettings settings(unsigned sources = thumbFromAll) const {
        TThumbnailSettings result;
        result.CacheRoot = mCache;
        result.Sources = sources;
        return result;
    }

    TTestFolder mFolder;
    // Declared after mFolder, so mFolder is constructed first and this path can be built from it.
    fs::path mCache = mFolder / "cache" / "thumbnails";
};

TEST_F(ThumbnailTest, TheCamerasThumbnailServesWhenLargeEnoughUprightAndWithoutBars) {
    // The same picture with orientation 6, so the expected thumbnail stands: 96 x 128 instead of
    // 128 x 96.
    const fs::path standing = CopyPhoto("gps/DSCN0010.jpg", mFolder.Path(), "standing.jpg");
    SetOrientation(standing, 6);
    const struct {
        const char* name;
        fs::path photo;
        int size;
        TThumbnailOrigin origin;
        QSize thumbnail;
    } cases[] = {
        {"FourToThree", kPhotos / "gps/DSCN0010.jpg", 128, TThumbnailOrigin::Exif, {128, 96}},
        {"StandsAsTheOrientationSays", standing, 128, TThumbnailOrigin::Exif, {96, 128}},
        // 160 x 120 with black bars above and below a 16:9 photo.
        {"WideWithBarsCut", kPhotos / "tests/45-gps_ifd.jpg", 128, TThumbnailOrigin::Exif, {128, 72}},
        {"SmallOneForTheSmallSize",
         kPhotos / "exif-org/sanyo-vpcg250.jpg",
         64,
         TThumbnailOrigin::Exif,
         {64, 48}},
        {"SmallOneTooSmall",
         kPhotos / "exif-org/sanyo-vpcg250.jpg",
         128,
         TThumbnailOrigin::Decoded,
         {128, 96}},
        {"NoneInTheFile", kPhotos / "xmp/no_exif.jpg", 128, TThumbnailOrigin::Decoded, {88, 128}},
        // 100 x 68 photo whose thumbnail is 68 x 46: the photo itself is larger.
        {"PhotoSmallerThanTheSize", kPhotos / "Canon_40D.jpg", 128, TThumbnailOrigin::Decoded, {100, 68}},
    };
    // Each case gets its own cache folder and its own provider, so no case can be served from an
    // entry or a memory copy left by an earlier case.
    for (const auto& c : cases) {
        TThumbnailSettings ownCache = settings();
        ownCache.CacheRoot = mFolder / c.name;
        TThumbnailProvider provider(ownCache);
        QImage thumbnail;
        QString error;
        // Starts as Memory, a value no case expects, so a Thumbnail call that leaves origin unset
        // fails the check below.
        TThumbnailOrigin origin = TThumbnailOrigin::Memory;
        ASSERT_TRUE(provider.Thumbnail(c.photo, c.size, &thumbnail, &error, &origin)) << error.toStdString();
        EXPECT_EQ(origin, c.origin) << c.name;
        EXPECT_EQ(thumbnail.size(), c.thumbnail) << c.name;
        // It shows the photo as it stands, not bars or a turned picture. (A camera's thumbnail is processed
        // on its own: close to the photo, not equal.)
        const QImage expected = scaledPhoto(c.photo, c.size);
        const double difference = MeanDifference(thumbnail, expected);
        EXPECT_LT(difference, 15.0) << c.name;
        // mirrored(true, true) turns the picture by half a circle; a correctly turned thumbnail is
        // far closer to the reference than its half-turned copy, by at least a factor of two.
        EXPECT_LT(2 * difference, MeanDifference(thumbnail.mirrored(true, true), expected)) << c.name;
    }
}

TEST_F(ThumbnailTest, AThumbnailLeftLyingByAnotherProgramIsNotUsedForAStandingPhoto) {
    // jpegtran turns the picture but copies the Exif data, thumbnail included, as it was.
    const fs::path turned = mFolder / "turned.jpg";
    // The output stands (turned by 90 degrees) while its embedded Exif thumbnail still lies, so
    // the provider must refuse that thumbnail and decode: 96 x 128 with origin Decoded.
    ASSERT_EQ(RunProgram(QStringLiteral("jpegtran"),
                         {QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-rotate"),
                          QStringLiteral("90"), QStringLiteral("-outfile"), Arg(turned),
                          Arg(kPhotos / "gps/DSCN0010.jpg")}),
              0);
    TThumbnailProvider provider(settings());
    QImage thumbnail;
    TThumbnailOrigin origin = TThumbnailOrigin::Memory;
    ASSERT_TRUE(provider.Thumbnail(turned, 128, &thumbnail, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Decoded);
    EXPECT_EQ(thumbnail.size(), QSize(96, 128));
}

TEST_F(ThumbnailTest, DecodedThumbnailsGoIntoTheSharedCacheAsItsRulesAsk) {
    // The name holds spaces and a '#', which the URI must percent-encode as %20 and %23.
    const fs::path photo = CopyPhoto("xmp/no_exif.jpg", mFolder.Path(), "Urlaub am Meer #1.jpg");
    QImage first;
    TThumbnailOrigin origin = TThumbnailOrigin::Memory;
    {
        TThumbnailProvider provider(settings());
        // Asked for 64, the provider answers 44 x 64, yet the stored entry is the 88 x 128 one of
        // the "normal" folder checked below.
        ASSERT_TRUE(provider.Thumbnail(photo, 64, &first, nullptr, &origin));
        EXPECT_EQ(origin, TThumbnailOrigin::Decoded);
        EXPECT_EQ(first.size(), QSize(44, 64));
    }

    // Named by the MD5 of the URI, in the "normal" folder, whatever size was asked for.
    const std::string uri = "file://" + photo.parent_path().string() + "/Urlaub%20am%20Meer%20%231.jpg";
    EXPECT_EQ(ThumbnailFileUri(photo), uri);
    const QByteArray md5 =
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
    const fs::path stored = mCache / "normal" / (md5.toStdString() + ".png");
    ASSERT_TRUE(fs::exists(stored)) << stored;
    EXPECT_EQ(filesBelow(mCache), 1u);
    // Entries are private to the owner: the file 0600, the cache folder and its "normal" folder
    // 0700.
    EXPECT_EQ(permissionsOf(stored), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(permissionsOf(mCache), fs::perms::owner_all);
    EXPECT_EQ(permissionsOf(mCache / "normal"), fs::perms::owner_all);

    // The keys as uncompressed text chunks, the picture upright at the folder's size.
    const std::string png = ReadBytes(stored);
    const std::map<std::string, std::string> texts = pngTextChunks(png);
    EXPECT_EQ(texts.at("Thumb::URI"), uri);
    EXPECT_EQ(texts.at("Thumb::MTime"), std::to_string(modificationSeconds(photo)));
    EXPECT_EQ(texts.at("Thumb::Size"), std::to_string(fs::file_size(photo)));
    EXPECT_EQ(texts.at("Thumb::Mime"), "image/jpeg");
    EXPECT_EQ(texts.at("Software"), "Lumora");
    // These are the photo's own dimensions; scaling 322 x 466 to fit 128 gives 322 * 128 / 466 =
    // 88.4, hence 88 x 128, and to fit 64 gives 44.2, hence 44 x 64.
    EXPECT_EQ(texts.at("Thumb::Image::Width"), "322");
    EXPECT_EQ(texts.at("Thumb::Image::Height"), "466");
    const QImage cached = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    EXPECT_EQ(cached.size(), QSize(88, 128));
    EXPECT_EQ(cached.text(QStringLiteral("Thumb::URI")).toStdString(), uri); // libpng checked the chunks

    // The next run finds it there, for both sizes.
    TThumbnailProvider cacheOnly(settings(thumbFromCache));
    QImage again;
    ASSERT_TRUE(cacheOnly.Thumbnail(photo, 64, &again, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Cache);
    EXPECT_LT(MeanDifference(again, first), 1.0);
    ASSERT_TRUE(cacheOnly.Thumbnail(photo, 128, &again, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Cache);
    EXPECT_EQ(again.size(), QSize(88, 128));

    // A changed photo (another modification time) makes the entry stale; it is made and stored anew.
    fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(10));
    TThumbnailProvider afterChange(settings(thumbFromCache));
    QString error;
    // With the cache as the only source a stale entry leaves nothing to answer with, so the call
    // fails and says why.
    EXPECT_FALSE(afterChange.Thumbnail(photo, 128, &again, &error, &origin));
    EXPECT_FALSE(error.isEmpty());
    TThumbnailProvider remade(settings());
    // A provider with all sources decodes again and overwrites the same entry in place: the MTime
    // key is new and there is still one file below the cache.
    ASSERT_TRUE(remade.Thumbnail(photo, 128, &again, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Decoded);
    EXPECT_EQ(pngTextChunks(ReadBytes(stored)).at("Thumb::MTime"),
              std::to_string(modificationSeconds(photo)));
    EXPECT_EQ(filesBelow(mCache), 1u);
}

TEST_F(ThumbnailTest, EntriesOfOtherProgramsCountOnlyForTheFileAndVersionTheyName) {
    const fs::path photo = CopyPhoto("xmp/no_exif.jpg", mFolder.Path(), "a.jpg");
    const fs::path other = CopyPhoto("xmp/no_exif.jpg", mFolder.Path(), "b.jpg");
    // Used only for ThumbnailPath, to write entries where the provider will look for them.
    const TThumbnailCache cache(mCache);
    fs::create_directories(mCache / "large");
    // A file manager's entry: Qt writes long texts compressed (zTXt); a red picture to tell it apart.
    const auto writeEntry = [&](const fs::path& file, const std::string& uri, std::int64_t mtime) {
        // 176 x 256 in red: scaled by half it gives the expected 88 x 128, and its colour tells a
        // cache hit from a decoded picture.
        QImage picture(176, 256, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.setText(QStringLiteral("Thumb::URI"), QString::fromStdString(uri));
        picture.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
        ASSERT_TRUE(picture.save(Arg(cache.ThumbnailPath(file, TThumbnailFolder::Large)), "PNG"));
    };
    writeEntry(photo, ThumbnailFileUri(photo), modificationSeconds(photo));
    // Written at the path for b.jpg with b's own modification time but a's URI, so only the URI
    // check can reject it.
    writeEntry(other, ThumbnailFileUri(photo), modificationSeconds(other)); // names another file

    TThumbnailProvider provider(settings(thumbFromCache | thumbFromPhoto));
    QImage thumbnail;
    TThumbnailOrigin origin = TThumbnailOrigin::Memory;
    ASSERT_TRUE(provider.Thumbnail(photo, 128, &thumbnail, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Cache); // a larger folder's entry serves a smaller size
    EXPECT_EQ(thumbnail.size(), QSize(88, 128));
    EXPECT_EQ(thumbnail.pixel(40, 40), qRgb(255, 0, 0));
    // b.jpg's entry names another file, so it is ignored and the photo is decoded: not red.
    ASSERT_TRUE(provider.Thumbnail(other, 128, &thumbnail, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Decoded);
    EXPECT_NE(thumbnail.pixel(40, 40), qRgb(255, 0, 0));
}

TEST_F(ThumbnailTest, UrisAreWrittenAsTheDesktopsLibraryWritesThem) {
    // gio (GLib) names files in the URIs that file managers hash.
    for (const char* name : {"a b;c#d%e.jpg", "Ü[x]{y}&'()*+,=:@~!$-_.jpg", "q?r\"s<t>u^v`w|z.jpg"}) {
        const fs::path file = mFolder / name;
        WriteBytes(file, "x");
        QByteArray output;
        ASSERT_EQ(RunProgram(QStringLiteral("gio"),
                             {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::name"),
                              Arg(file)},
                             &output),
                  0)
            << name;
        // gio's output holds a line "uri: ..."; the URI runs from just after those 5 characters up
        // to the line break.
        const qsizetype start = output.indexOf("uri: ");
        ASSERT_GE(start, 0) << output.toStdString();
        const QByteArray uri = output.mid(start + 5, output.indexOf('\n', start) - start - 5);
        EXPECT_EQ(ThumbnailFileUri(file), uri.toStdString()) << name;
    }
    // A name that is no UTF-8 keeps its bytes (gio gives the same; its argument cannot pass through here).
    EXPECT_EQ(ThumbnailFileUri(fs::path("/fotos/lat\xE9in.jpg")), "file:///fotos/lat%E9in.jpg");
    // Relative paths are made absolute, "." and ".." parts dropped.
    EXPECT_EQ(ThumbnailFileUri(mFolder / "x" / ".." / "." / "a.jpg"), ThumbnailFileUri(mFolder / "a.jpg"));
}

TEST_F(ThumbnailTest, ACacheThatCannotBeWrittenCostsNothingButTheStoring) {
    const fs::path photo = CopyPhoto("xmp/no_exif.jpg", mFolder.Path());
    // The cache's folder is a file: no folder can be made there.
    fs::create_directories(mCache.parent_path());
    // The cache root exists as a plain file, so no folder can be created under it.
    WriteBytes(mCache, "kein Ordner");
    TThumbnailProvider provider(settings());
    QImage thumbnail;
    QString error;
    // The thumbnail is still made; failing to store it is not reported as a failure of the call.
    ASSERT_TRUE(provider.Thumbnail(photo, 128, &thumbnail, &error)) << error.toStdString();
    EXPECT_EQ(thumbnail.size(), QSize(88, 128));
    EXPECT_EQ(ReadBytes(mCache), "kein Ordner");
    // Below the parent there is only the plain file standing in the cache root's place: nothing
    // was written anywhere else.
    EXPECT_EQ(filesBelow(mCache.parent_path()), 1u);
}

TEST_F(ThumbnailTest, PicturesInsideTheCacheGetNoEntriesOfTheirOwn) {
    const fs::path inside = mCache / "large" / "foto.jpg";
    fs::create_directories(inside.parent_path());
    fs::copy_file(kPhotos / "xmp/no_exif.jpg", inside);
    // The second path reaches the same file through "..", so the check that a picture lies inside
    // the cache must hold for it too.
    for (const fs::path& path : {inside, mCache / "large" / ".." / "large" / "foto.jpg"}) {
        TThumbnailProvider provider(settings());
        QImage thumbnail;
        ASSERT_TRUE(provider.Thumbnail(path, 128, &thumbnail, nullptr));
        // The one file is the copied photo itself: no entry was stored for it.
        EXPECT_EQ(filesBelow(mCache), 1u) << path;
    }
    EXPECT_TRUE(TThumbnailCache(mCache).Holds(inside));
    // thumbnails-alt shares the cache root's name as a text prefix but is another folder, so Holds
    // must compare path components, not strings.
    EXPECT_FALSE(TThumbnailCache(mCache).Holds(mFolder / "cache" / "thumbnails-alt" / "foto.jpg"));
    EXPECT_FALSE(TThumbnailCache(mCache).Holds(kPhotos / "xmp/no_exif.jpg"));
}

TEST_F(ThumbnailTest, WhatIsNoReadablePhotoGetsAClearError) {
    WriteBytes(mFolder / "text.jpg", "Dies ist kein Bild.\r\n");
    WriteBytes(mFolder / "empty.jpg", "");
    const std::string photo = ReadBytes(kPhotos / "gps/DSCN0010.jpg");
    // The headers and the Exif data, little of the picture.
    WriteBytes(mFolder / "cut.jpg", photo.substr(0, 20000));
    const struct {
        const char* name;
        fs::path file;
        const char* reason;
    } cases[] = {
        {"Missing", mFolder / "missing.jpg", "nicht gefunden"},
        {"Folder", mFolder.Path(), "Ordner"},
        {"Text", mFolder / "text.jpg", "kein JPEG"},
        {"Empty", mFolder / "empty.jpg", "kein JPEG"},
    };
    // The Exif source is left out, so every case must fail on reading the file itself.
    TThumbnailProvider provider(settings(thumbFromCache | thumbFromPhoto));
    for (const auto& c : cases) {
        QImage thumbnail;
        QString error;
        EXPECT_FALSE(provider.Thumbnail(c.file, 128, &thumbnail, &error)) << c.name;
        // Each error names the file as PathDisplayText shows it and carries the reason for its
        // case.
        EXPECT_TRUE(error.contains(PathDisplayText(c.file))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    // text.jpg, empty.jpg and cut.jpg are the only files; the cache folder lies below mFolder too,
    // so any stored entry would raise the count.
    EXPECT_EQ(filesBelow(mFolder.Path()), 3u); // nothing stored for any of them
    // A photo cut short still has its camera's thumbnail.
    TThumbnailProvider withExif(settings());
    QImage thumbnail;
    TThumbnailOrigin origin = TThumbnailOrigin::Memory;
    // With all sources allowed, cut.jpg (its first 20000 bytes) is answered from its embedded
    // thumbnail, which lies within the part kept.
    ASSERT_TRUE(withExif.Thumbnail(mFolder / "cut.jpg", 128, &thumbnail, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Exif);
}

TEST_F(ThumbnailTest, TheMemoryCacheAnswersUntilThePhotoChanges) {
    const fs::path photo = CopyPhoto("gps/DSCN0010.jpg", mFolder.Path());
    TThumbnailProvider provider(settings());
    QImage first;
    QImage second;
    TThumbnailOrigin origin = TThumbnailOrigin::Memory;
    ASSERT_TRUE(provider.Thumbnail(photo, 128, &first, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Exif);
    ASSERT_TRUE(provider.Thumbnail(photo, 128, &second, nullptr, &origin));
    // The first call set origin to Exif, so Memory here means the call wrote it again.
    EXPECT_EQ(origin, TThumbnailOrigin::Memory);
    EXPECT_TRUE(SamePixels(first, second));
    ASSERT_TRUE(provider.Thumbnail(photo, 64, &second, nullptr, &origin));
    // The memory cache keys on size as well: the 64 request is made fresh, not scaled from the 128
    // one.
    EXPECT_EQ(origin, TThumbnailOrigin::Exif); // each size on its own
    // The photo turned by another program: same name, new content.
    SetOrientation(photo, 8);
    // The content changed under the same name, so the memory copy is not served; the thumbnail is
    // taken again and now stands at 96 x 128.
    ASSERT_TRUE(provider.Thumbnail(photo, 128, &second, nullptr, &origin));
    EXPECT_EQ(origin, TThumbnailOrigin::Exif);
    EXPECT_EQ(second.size(), QSize(96, 128));
}

TEST(PictureMemoryCache, KeepsTheLastUsedWithinItsBytes) {
    QImage picture(100, 100, QImage::Format_RGB32); // 40000 bytes
    picture.fill(Qt::blue);
    // Room for two such pictures (80000 bytes) plus 2000, but not for three.
    TPictureMemoryCache cache(2 * 40000 + 2000);
    cache.Keep("a", picture);
    cache.Keep("b", picture);
    QImage found;
    // Finding "a" makes it the last used, so "b" becomes the first to be pushed out.
    ASSERT_TRUE(cache.Find("a", &found)); // "a" is now the last used, "b" the oldest
    // Adding a third 40000-byte picture exceeds 82000 and evicts the least recently used, "b".
    cache.Keep("c", picture);
    EXPECT_TRUE(cache.Find("a", &found));
    EXPECT_FALSE(cache.Find("b", &found));
    EXPECT_TRUE(cache.Find("c", &found));
    EXPECT_LE(cache.Bytes(), cache.Capacity());
    // Keeping under a key again replaces; a picture larger than everything is not kept and pushes nothing
    // out.
    cache.Keep("c", picture.scaled(50, 50));
    EXPECT_TRUE(cache.Find("c", &found));
    EXPECT_EQ(found.size(), QSize(50, 50));
    // 200 x 200 x 4 = 160000 bytes, more than the whole capacity: it is refused without evicting
    // "a" or "c".
    cache.Keep("huge", QImage(200, 200, QImage::Format_RGB32));
    EXPECT_FALSE(cache.Find("huge", &found));
    EXPECT_TRUE(cache.Find("a", &found));
    EXPECT_TRUE(cache.Find("c", &found));
}

TEST_F(ThumbnailTest, ManyThreadsAtOnceGetWhatOneThreadGets) {
    std::vector<fs::path> photos;
    for (const char* folder : {"exif-org", "gps", "orientation"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kPhotos / folder)) {
            if (entry.path().extension() == ".jpg") {
                photos.push_back(entry.path());
            }
        }
    }
    std::vector<QImage> expected(photos.size());
    {
        // The reference run reads only the photos, each on one thread, without the disk cache as a
        // source.
        TThumbnailProvider serial(settings(thumbFromExif | thumbFromPhoto));
        for (std::size_t i = 0; i < photos.size(); ++i) {
            ASSERT_TRUE(serial.Thumbnail(photos[i], 128, &expected[i], nullptr)) << photos[i];
        }
    }
    // A memory bound of a few thumbnails, so that threads push each other's out while they work.
    TThumbnailSettings shared = settings();
    // 200 KiB holds only a few 128-pixel thumbnails, so threads keep evicting each other's
    // entries.
    shared.MemoryBytes = 200 * 1024;
    TThumbnailProvider provider(shared);
    constexpr int kThreads = 4;
    // One result vector per thread, so each QImage is written by one thread only.
    std::vector<std::vector<QImage>> results(kThreads, std::vector<QImage>(photos.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Two rounds, so the second meets what the first left in memory and on disk.
            for (int round = 0; round < 2; ++round) {
                for (std::size_t k = 0; k < photos.size(); ++k) {
                    // Each thread starts at a different photo: thread t begins at index 7t modulo
                    // the count, e.g. thread 2 at photo 14, so threads ask for different and
                    // overlapping photos at once.
                    const std::size_t i = (k + static_cast<std::size_t>(t) * 7) % photos.size();
                    provider.Thumbnail(photos[i], 128, &results[static_cast<std::size_t>(t)][i], nullptr);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t i = 0; i < photos.size(); ++i) {
            EXPECT_TRUE(SamePixels(results[static_cast<std::size_t>(t)][i], expected[i])) << photos[i];
        }
    }
    // After all threads finish, the shared memory cache still keeps within its bound.
    EXPECT_LE(provider.MemoryBytes(), shared.MemoryBytes);
}

} // namespace
