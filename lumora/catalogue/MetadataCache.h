// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ExifCells.h"
#include "support/FileIdentity.h"

#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

/// The cells a read-in took from each photo, kept between runs in an SQLite database, so that a second
/// read-in of unchanged files reads none of them. An entry belongs to one version of one file (device,
/// inode, size, modification and change time in nanoseconds): a file changed or replaced since is read
/// again. Several programs may use one database at once (write-ahead log).
///
/// The cache never makes a read-in fail: a damaged database is set aside and made anew, and once a write
/// fails (a full disk) the cache is off for the rest of the run; each case leaves a message for the user.
/// Any thread may look entries up and keep new ones; Flush writes the kept ones.
class TMetadataCache {
public:
    /// The user's database: "Brasko/LumoraTool/metadaten.sqlite" in the user's cache folder
    /// ($XDG_CACHE_HOME, else ~/.cache).
    static std::filesystem::path UserFile();

    /// Opens the database at `file`, making it and its folder when missing. A file that is no database
    /// of this program is renamed to `file` + ".defekt" (replacing an older one) and a new one made; the
    /// message says so. Nothing when no database can be opened or made at all (see the message).
    static std::unique_ptr<TMetadataCache> Open(const std::filesystem::path& file, QString* message);

    ~TMetadataCache();
    TMetadataCache(const TMetadataCache&) = delete;
    TMetadataCache& operator=(const TMetadataCache&) = delete;

    /// Starts the look-ups of one read-in: they see the database as it is now, without taking and giving
    /// back the database's read lock for each file. The next Flush ends them.
    void StartLookups();
    /// The cells kept for exactly this version of a file; nothing when there are none or the cache is off.
    std::optional<TExifCells> Find(const TFileVersion& version);
    /// Keeps the cells read from the file at `path` in `version` for the next Flush.
    void Keep(const TFileVersion& version, const std::filesystem::path& path, const TExifCells& cells);
    /// Ends the look-ups and writes the kept cells in one transaction. False when that failed: the cache is
    /// then off for this run, and TakeMessage() says why.
    bool Flush();
    /// Forgets the entries of files below `folder` that are not in `present` (the files a complete read-in
    /// of the folder found): their files are gone or no longer listed.
    bool Prune(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& present);
    /// Forgets every entry.
    bool Clear();

    /// True until a write failed.
    bool IsOn() const { return mOn.load(); }
    /// What the user should know about the cache since the last call (set aside, switched off), then "".
    QString TakeMessage();

    /// Look-ups that found cells, and those that did not (the files then read), since the cache opened.
    long long Hits() const { return mHits.load(); }
    long long Misses() const { return mMisses.load(); }

private:
    struct TKept {
        TFileVersion Version;
        std::string Path;
        TExifCells Cells;
    };

    explicit TMetadataCache(sqlite3* database);
    bool prepare();
    void switchOff(const QString& why);
    void endLookups();
    bool exec(const char* sql);
    /// Runs `steps` (false: a step failed) in one write transaction; on any failure the transaction is
    /// rolled back and the cache switched off. Called with mMutex held.
    bool writeTransaction(const std::function<bool()>& steps);

    sqlite3* mDatabase;
    sqlite3_stmt* mFind = nullptr;
    sqlite3_stmt* mStore = nullptr;
    std::mutex mMutex; ///< guards the statements, the kept entries and the message
    std::vector<TKept> mKept;
    bool mLookingUp = false; ///< a read transaction of StartLookups is open
    QString mMessage;
    std::atomic<bool> mOn = true;
    std::atomic<long long> mHits = 0;
    std::atomic<long long> mMisses = 0;
};
