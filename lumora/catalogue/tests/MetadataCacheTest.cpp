// SPDX-License-Identifier: MIT
#include "lumora/catalogue/MetadataCache.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "support/NativePath.h"

#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

const fs::path photos = LUMORA_TESTDATA_DIR "/photos";

/// Every column of every row, as the list shows them.
std::vector<QStringList> shown(const TImageListModel& model) {
    std::vector<QStringList> rows;
    for (int i = 0; i < model.Count(); ++i) {
        QStringList columns;
        for (int column = 0; column < ImageListColumnCount; ++column) {
            columns << model.Row(i).ColumnText(column);
        }
        rows.push_back(columns);
    }
    return rows;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only stand in functions
// returning void; st_mtim carries the nanoseconds.
timespec modificationTime(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return status.st_mtim;
}

/// Sets the modification time of `file` to `time`, to the nanosecond.
void setModificationTime(const fs::path& file, const timespec& time) {
    // Both entries are the same, so access and modification time are set together; the change time
    // cannot be set this way and the kernel moves it forward, which is what lets the cache see the
    // edit.
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

class MetadataCacheTest : public testing::Test {
protected:
    // The cache folder is not created here, so opening the database must create it.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mRoot = NativePath(mDir.path());
        mFolder = mRoot / "fotos";
        fs::create_directories(mFolder);
        for (const char* name : {"Canon_40D.jpg", "Nikon_D70.jpg", "Pentax_K10D.jpg"}) {
            fs::copy_file(photos / name, mFolder / name);
        }
        mDatabase = mRoot / "cache" / "metadaten.sqlite";
    }

    // Fails the test on any message, so the damaged-database test calls Open itself to see the one
    // it expects.
    std::unique_ptr<TMetadataCache> open() {
        QString message;
        std::unique_ptr<TMetadataCache> cache = TMetadataCache::Open(mDatabase, &message);
        EXPECT_TRUE(cache) << message.toStdString();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        return cache;
    }

    // A null cache makes every file be read directly, giving the reference rows; sort(0) fixes the
    // order for the comparisons.
    std::vector<QStringList> readIn(TMetadataCache* cache) {
        TImageListModel model;
        std::atomic<bool> abort = false;
        TReadInObserver quiet;
        TReadInPacing pacing;
        pacing.Cache = cache;
        AddFolderImages(model, mFolder, abort, quiet, pacing);
        model.sort(0);
        return shown(model);
    }

    QTemporaryDir mDir;
    fs::path mRoot;
    fs::path mFolder;
    fs::path mDatabase;
};

TEST_F(MetadataCacheTest, ASecondReadInOfUnchangedFilesReadsNoneAndShowsTheSameRows) {
    const std::vector<QStringList> uncached = readIn(nullptr);
    ASSERT_EQ(uncached.size(), 3U);
    {
        // The cache is destroyed at the end of this block, as at the end of a program run, before
        // the next one opens the same database.
        const std::unique_ptr<TMetadataCache> cache = open();
        EXPECT_EQ(readIn(cache.get()), uncached);
        EXPECT_EQ(cache->Hits(), 0);
        // On the first run every one of the three files is unknown to the cache.
        EXPECT_EQ(cache->Misses(), 3);
    }
    // Another run of the program: every file is known, none is read, every cell is the same.
    const std::unique_ptr<TMetadataCache> cache = open();
    EXPECT_EQ(readIn(cache.get()), uncached);
    EXPECT_EQ(cache->Hits(), 3);
    EXPECT_EQ(cache->Misses(), 0);
    EXPECT_TRUE(cache->TakeMessage().isEmpty());
}

TEST_F(MetadataCacheTest, AChangedOrReplacedFileIsReadAgain) {
    const std::unique_ptr<TMetadataCache> cache = open();
    readIn(cache.get());
    const fs::path canon = mFolder / "Canon_40D.jpg";
    const fs::path nikon = mFolder / "Nikon_D70.jpg";

    // Same size, same modification time to the nanosecond: only the change time tells.
    {
        std::string bytes;
        {
            std::ifstream in(canon, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The 13-character model text is replaced by one of the same length, so the file size does
        // not change.
        const std::size_t model = bytes.find("Canon EOS 40D");
        ASSERT_NE(model, std::string::npos);
        bytes.replace(model, 13, "Canon EOS 41D");
        const timespec before = modificationTime(canon);
        std::ofstream(canon, std::ios::binary | std::ios::trunc) << bytes;
        // The old modification time is put back, leaving the change time as the only difference.
        setModificationTime(canon, before);
        // ModifiedNs joins seconds and nanoseconds: 5 s and 7 ns give 5'000'000'007.
        ASSERT_EQ(FileVersionOf(canon)->ModifiedNs, before.tv_sec * 1'000'000'000LL + before.tv_nsec);
    }
    // Replaced by another file under its name, with the old one's time.
    {
        const fs::path other = mRoot / "other.jpg";
        // The copy is a new file, so after the rename the name points to another inode while
        // carrying the old modification time.
        fs::copy_file(photos / "Sony_HDR-HC3.jpg", other);
        setModificationTime(other, modificationTime(nikon));
        fs::rename(other, nikon);
    }
    const std::vector<QStringList> rows = readIn(cache.get());
    // The counts keep growing across read-ins: 3 misses from the first, plus 2 for the edited and
    // the replaced file; the untouched file is a hit.
    EXPECT_EQ(cache->Misses(), 3 + 2);
    EXPECT_EQ(rows, readIn(nullptr));
    ASSERT_EQ(rows.size(), 3U);
    // The first column comes before the cells, so a cell index is shifted by one; sorted by name,
    // row 0 is the edited file and row 1 the replaced one.
    EXPECT_EQ(rows[0][1 + CellModel], QStringLiteral("Canon EOS 41D"));
    EXPECT_EQ(rows[1][1 + CellModel], QStringLiteral("HDR-HC3"));
}

TEST_F(MetadataCacheTest, ADamagedDatabaseIsSetAsideAndMadeAnew) {
    fs::create_directories(mDatabase.parent_path());
    // 5000 bytes of 'x' are no valid SQLite database, so opening it has to fail and be recovered
    // from.
    std::ofstream(mDatabase, std::ios::binary) << std::string(5000, 'x');
    QString message;
    const std::unique_ptr<TMetadataCache> cache = TMetadataCache::Open(mDatabase, &message);
    ASSERT_TRUE(cache);
    EXPECT_EQ(message,
              QStringLiteral("Der Zwischenspeicher der Metadaten war beschädigt und wurde neu angelegt."));
    fs::path aside = mDatabase;
    // The damaged file is expected under the database name with ".defekt" appended.
    aside += ".defekt";
    EXPECT_EQ(fs::file_size(aside), 5000U) << "the damaged file is kept beside";
    EXPECT_EQ(readIn(cache.get()), readIn(nullptr));
    // The new database is empty, so all three files are misses.
    EXPECT_EQ(cache->Misses(), 3);
}

TEST_F(MetadataCacheTest, TwoProgramsWriteAtOnce) {
    // Two programs with their own connections keep entries and write them at the same time.
    const std::unique_ptr<TMetadataCache> first = open();
    const std::unique_ptr<TMetadataCache> second = open();
    // Each cache uses its own device number, so the two sets of 2000 keys never overlap and the
    // third connection can tell that both were written.
    const auto keepMany = [](TMetadataCache& cache, std::uint64_t device) {
        for (std::uint64_t inode = 1; inode <= 2000; ++inode) {
            cache.Keep({{device, inode}, 10, 20, 30}, "/x/" + std::to_string(inode) + ".jpg",
                       {QStringLiteral("1x2"), QStringLiteral("01.02.2003"), QStringLiteral(" 04:05:06"),
                        QStringLiteral("M"), QStringLiteral("H"), TImageFormat::Jpeg});
        }
    };
    keepMany(*first, 1);
    keepMany(*second, 2);
    std::atomic<bool> firstWritten = false;
    // One flush runs on a second thread while the other runs here, so the two connections write at
    // the same time and both must succeed.
    std::thread writer([&] { firstWritten = first->Flush(); });
    const bool secondWritten = second->Flush();
    writer.join();
    EXPECT_TRUE(firstWritten);
    EXPECT_TRUE(secondWritten);
    const std::unique_ptr<TMetadataCache> third = open();
    for (const std::uint64_t device : {1, 2}) {
        const std::optional<TExifCells> cells = third->Find({{device, 2000}, 10, 20, 30});
        ASSERT_TRUE(cells) << device;
        EXPECT_EQ(cells->Date, QStringLiteral("01.02.2003"));
        // Changing only the last of the three numbers must find nothing, as the message says.
        EXPECT_FALSE(third->Find({{device, 2000}, 10, 20, 31})) << "another change time is another version";
    }
}

TEST_F(MetadataCacheTest, AFullDiskTurnsTheCacheOffAndTheReadInGoesOn) {
    const std::unique_ptr<TMetadataCache> cache = open();
    // The file size limit stands for a full disk: writes beyond it fail (and raise no signal).
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    // Going past RLIMIT_FSIZE normally raises SIGXFSZ, which ends the process; with it ignored the
    // write fails with an error the cache can handle.
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // 16 KiB as soft limit; the hard limit is kept so the old limit can be restored.
    const rlimit small{16 * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    for (std::uint64_t inode = 1; inode <= 2000; ++inode) {
        // 2000 entries with paths of over 200 characters come to roughly 400 KB, far beyond the 16
        // KiB limit.
        cache->Keep({{1, inode}, 10, 20, 30}, "/x/" + std::string(200, 'p') + std::to_string(inode),
                    {QStringLiteral("1x2"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                     QStringLiteral("-"), TImageFormat::Jpeg});
    }
    const bool written = cache->Flush();
    // Limit and handler are restored straight after the flush, so the read-ins below write without
    // them.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &before, nullptr);

    EXPECT_FALSE(written);
    EXPECT_FALSE(cache->IsOn());
    EXPECT_TRUE(cache->TakeMessage().startsWith(
        QStringLiteral("Der Zwischenspeicher der Metadaten ist für diesen Programmlauf ausgeschaltet: ")));
    EXPECT_EQ(readIn(cache.get()), readIn(nullptr)) << "with the cache off every file is read";
    // With the cache off, lookups are neither hits nor misses.
    EXPECT_EQ(cache->Hits() + cache->Misses(), 0);
}

TEST_F(MetadataCacheTest, EntriesOfFilesGoneArePrunedAndClearForgetsAll) {
    const std::unique_ptr<TMetadataCache> cache = open();
    readIn(cache.get());
    const std::optional<TFileVersion> gone = FileVersionOf(mFolder / "Pentax_K10D.jpg");
    const std::optional<TFileVersion> kept = FileVersionOf(mFolder / "Canon_40D.jpg");
    ASSERT_TRUE(gone && kept);
    EXPECT_TRUE(cache->Find(*gone));
    fs::remove(mFolder / "Pentax_K10D.jpg");
    // A read-in of the folder drops the entries of files no longer in it, while the remaining file
    // keeps its entry.
    readIn(cache.get());
    EXPECT_FALSE(cache->Find(*gone));
    EXPECT_TRUE(cache->Find(*kept));
    // Clear reports success and empties the whole database.
    ASSERT_TRUE(cache->Clear());
    EXPECT_FALSE(cache->Find(*kept));
}

} // namespace
