// SPDX-License-Identifier: MIT
#include "lumora/catalogue/MetadataCache.h"

#include <QStandardPaths>
#include <bit>
#include <functional>
#include <sqlite3.h>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

/// The layout of the database; a file with another number is made anew.
constexpr int kSchemaVersion = 1;
/// How long a write waits for another program's write to end before it fails.
constexpr int kBusyWaitMs = 10'000;

// Each photo row is keyed by device and inode, so a renamed file keeps its entry. The path is a
// BLOB so that Prune can select a folder's entries by byte order. The index on path serves that
// range query. The script stores user_version 1 in the same run, which is how setUp and a second
// program tell a made table from a new file.
const char* const kSchema = "CREATE TABLE photo("
                            " device INTEGER NOT NULL, inode INTEGER NOT NULL,"
                            " size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER NOT NULL,"
                            " path BLOB NOT NULL, format INTEGER NOT NULL,"
                            " resolution TEXT NOT NULL, date TEXT NOT NULL, time TEXT NOT NULL,"
                            " model TEXT NOT NULL, maker TEXT NOT NULL,"
                            " PRIMARY KEY(device, inode)) WITHOUT ROWID;"
                            "CREATE INDEX photo_path ON photo(path);"
                            "PRAGMA user_version = 1;";

QString errorText(sqlite3* database) {
    return QString::fromUtf8(sqlite3_errmsg(database));
}

/// Statements finalize themselves when they go.
struct TStatement {
    // Null until a prepare succeeds; finalizing a null statement is a no-op in SQLite, so a failed
    // prepare needs no special case.
    sqlite3_stmt* Handle = nullptr;
    TStatement() = default;
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    ~TStatement() { sqlite3_finalize(Handle); }
};

/// The schema number of an open database; nothing when the file is no database.
std::optional<int> schemaVersion(sqlite3* database) {
    TStatement statement;
    // On a file that is not an SQLite database the prepare or the step fails, so the result is
    // empty rather than a number. A new, empty file reports user_version 0.
    if (sqlite3_prepare_v2(database, "PRAGMA user_version", -1, &statement.Handle, nullptr) != SQLITE_OK ||
        sqlite3_step(statement.Handle) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int(statement.Handle, 0);
}

/// Makes the database ready: the write-ahead log, and the table when the file is new. False when the
/// file is damaged or of another layout.
bool setUp(sqlite3* database) {
    // Set before any statement runs, so every later lock wait in this connection, including
    // setUp's own transaction, waits up to ten seconds instead of failing at once.
    sqlite3_busy_timeout(database, kBusyWaitMs);
    const std::optional<int> version = schemaVersion(database);
    // Zero means a fresh file that still needs the table; any number other than 0 or
    // kSchemaVersion counts as a foreign layout, and Open then sets the file aside.
    if (!version || (*version != 0 && *version != kSchemaVersion)) {
        return false;
    }
    if (sqlite3_exec(database, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    if (*version == 0) {
        // Two programs may make it at once: the one that comes second finds the table made.
        if (sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        const std::optional<int> now = schemaVersion(database);
        // Either another program made the table meanwhile (now is kSchemaVersion), or this one
        // runs the schema script. Any other value, or a failed script, rolls back.
        const bool made = now == kSchemaVersion || (now == 0 && sqlite3_exec(database, kSchema, nullptr,
                                                                             nullptr, nullptr) == SQLITE_OK);
        if (sqlite3_exec(database, made ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        return made;
    }
    // The table is read once, so that a file damaged further inside shows now and not as wrong cells.
    return sqlite3_exec(database, "SELECT count(*) FROM photo", nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3* openFile(const fs::path& file) {
    sqlite3* database = nullptr;
    // SQLite may hand back a handle even when opening fails, so it is closed in that case too.
    if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(database);
        return nullptr;
    }
    return database;
}

/// Moves a damaged database and its log files out of the way; the older damaged copy goes.
bool setAside(const fs::path& file) {
    // For "x.sqlite" the copy is "x.sqlite.defekt". Errors are collected but not acted on. Only
    // the last check decides success.
    fs::path aside = file;
    aside += ".defekt";
    std::error_code error;
    fs::remove(aside, error);
    fs::rename(file, aside, error);
    // The write-ahead log and shared-memory files of the old database are removed, so the new
    // database does not pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path log = file;
        log += suffix;
        fs::remove(log, error);
    }
    return !fs::exists(file, error);
}

// SQLite stores only signed 64-bit integers. The bits are reinterpreted, so 2^63 is bound as
// -2^63. Find and Flush both convert this way, so keys still match.
std::int64_t asColumn(std::uint64_t value) {
    return std::bit_cast<std::int64_t>(value);
}

QString textColumn(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count is read after the text call, so it is the length of the UTF-8 form. A NULL
    // column gives a null pointer and an empty string.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` dies when the function
    // returns.
    sqlite3_bind_text(statement, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

fs::path TMetadataCache::UserFile() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return fs::path(cache.toStdString()) / "Brasko" / "LumoraTool" / "metadaten.sqlite";
}

std::unique_ptr<TMetadataCache> TMetadataCache::Open(const fs::path& file, QString* message) {
    std::error_code error;
    // Errors are ignored here; a folder that cannot be made shows up as a failed open below.
    fs::create_directories(file.parent_path(), error);
    QString setAsideText;
    sqlite3* database = openFile(file);
    // Only a file that opens but fails setUp is set aside. If no handle can be opened at all, the
    // open simply fails.
    if (database && !setUp(database)) {
        sqlite3_close(database);
        database = nullptr;
        if (setAside(file)) {
            setAsideText =
                QStringLiteral("Der Zwischenspeicher der Metadaten war beschädigt und wurde neu angelegt.");
            // One retry on the fresh file; a second setUp failure is not set aside again.
            database = openFile(file);
            if (database && !setUp(database)) {
                sqlite3_close(database);
                database = nullptr;
            }
        }
    }
    if (!database) {
        if (message) {
            *message = QStringLiteral("Der Zwischenspeicher der Metadaten kann nicht geöffnet werden: %1")
                           .arg(QString::fromStdString(file.string()));
        }
        return nullptr;
    }
    std::unique_ptr<TMetadataCache> cache(new TMetadataCache(database));
    // The statements are prepared only after setUp has made the table. If this fails, the
    // unique_ptr deletes the cache and closes the handle.
    if (!cache->prepare()) {
        if (message) {
            *message = QStringLiteral("Der Zwischenspeicher der Metadaten kann nicht geöffnet werden: %1")
                           .arg(errorText(database));
        }
        return nullptr;
    }
    // On success the caller's message is overwritten, with the set-aside notice or with an empty
    // string.
    if (message) {
        *message = setAsideText;
    }
    return cache;
}

TMetadataCache::TMetadataCache(sqlite3* database) : mDatabase(database) {}

TMetadataCache::~TMetadataCache() {
    // Both statements are finalized before the close, since SQLite refuses to close a connection
    // that still has unfinalized statements.
    sqlite3_finalize(mFind);
    sqlite3_finalize(mStore);
    sqlite3_close(mDatabase);
}

bool TMetadataCache::prepare() {
    return sqlite3_prepare_v2(mDatabase,
                              "SELECT size, modified, changed, format, resolution, date, time, model, maker"
                              " FROM photo WHERE device = ?1 AND inode = ?2",
                              -1, &mFind, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(mDatabase,
                              "INSERT OR REPLACE INTO photo VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                              "?11, ?12)",
                              -1, &mStore, nullptr) == SQLITE_OK;
}

void TMetadataCache::StartLookups() {
    const std::lock_guard lock(mMutex);
    // A deferred BEGIN: the read snapshot starts at the first Find and stays open until
    // endLookups. A failed BEGIN leaves mLookingUp false, so look-ups then run without it.
    if (mOn.load() && !mLookingUp) {
        mLookingUp = exec("BEGIN");
    }
}

void TMetadataCache::endLookups() {
    if (mLookingUp) {
        exec("COMMIT");
        mLookingUp = false;
    }
}

std::optional<TExifCells> TMetadataCache::Find(const TFileVersion& version) {
    if (!mOn.load()) {
        return std::nullopt;
    }
    const std::lock_guard lock(mMutex);
    sqlite3_reset(mFind);
    // The key is bound with the same conversion Flush uses to write it.
    sqlite3_bind_int64(mFind, 1, asColumn(version.Identity.Device));
    sqlite3_bind_int64(mFind, 2, asColumn(version.Identity.Object));
    const int step = sqlite3_step(mFind);
    // A row for the same device and inode but another size or time is a changed or replaced file.
    // It counts as a miss, and its next Flush replaces the row (INSERT OR REPLACE).
    if (step == SQLITE_ROW && sqlite3_column_int64(mFind, 0) == version.Size &&
        sqlite3_column_int64(mFind, 1) == version.ModifiedNs &&
        sqlite3_column_int64(mFind, 2) == version.ChangedNs) {
        TExifCells cells{textColumn(mFind, 4), textColumn(mFind, 5),
                         textColumn(mFind, 6), textColumn(mFind, 7),
                         textColumn(mFind, 8), static_cast<TImageFormat>(sqlite3_column_int(mFind, 3))};
        // Reset at once, so the statement holds no read lock between calls.
        sqlite3_reset(mFind);
        ++mHits;
        return cells;
    }
    sqlite3_reset(mFind);
    // DONE (no row) and BUSY (locked by another writer) are ordinary misses. Any other result code
    // switches the cache off.
    if (step != SQLITE_ROW && step != SQLITE_DONE && step != SQLITE_BUSY) {
        // A database damaged since it was opened gives no cells at all rather than doubtful ones.
        mOn.store(false);
        mMessage = QStringLiteral("Der Zwischenspeicher der Metadaten ist für diesen Programmlauf "
                                  "ausgeschaltet: %1")
                       .arg(errorText(mDatabase));
    }
    ++mMisses;
    return std::nullopt;
}

void TMetadataCache::Keep(const TFileVersion& version, const fs::path& path, const TExifCells& cells) {
    if (!mOn.load()) {
        return;
    }
    const std::lock_guard lock(mMutex);
    // Nothing touches the database here, so decoding threads only wait for the mutex, not for disk
    // writes.
    mKept.push_back({version, path.native(), cells});
}

bool TMetadataCache::Flush() {
    const std::lock_guard lock(mMutex);
    std::vector<TKept> kept;
    // The list is taken out first, so the entries are gone even if the write fails or the cache is
    // off.
    kept.swap(mKept);
    // The read transaction must end first: BEGIN IMMEDIATE inside an open transaction would fail.
    endLookups();
    if (kept.empty() || !mOn.load()) {
        return mOn.load();
    }
    return writeTransaction([&] {
        for (const TKept& entry : kept) {
            sqlite3_reset(mStore);
            sqlite3_bind_int64(mStore, 1, asColumn(entry.Version.Identity.Device));
            sqlite3_bind_int64(mStore, 2, asColumn(entry.Version.Identity.Object));
            sqlite3_bind_int64(mStore, 3, entry.Version.Size);
            sqlite3_bind_int64(mStore, 4, entry.Version.ModifiedNs);
            sqlite3_bind_int64(mStore, 5, entry.Version.ChangedNs);
            // SQLITE_STATIC is enough because `kept` outlives the step that uses the bytes.
            sqlite3_bind_blob(mStore, 6, entry.Path.data(), static_cast<int>(entry.Path.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(mStore, 7, static_cast<int>(entry.Cells.Format));
            bindText(mStore, 8, entry.Cells.Resolution);
            bindText(mStore, 9, entry.Cells.Date);
            bindText(mStore, 10, entry.Cells.Time);
            bindText(mStore, 11, entry.Cells.Model);
            bindText(mStore, 12, entry.Cells.Maker);
            const bool stored = sqlite3_step(mStore) == SQLITE_DONE;
            sqlite3_reset(mStore);
            if (!stored) {
                return false;
            }
        }
        return true;
    });
}

bool TMetadataCache::Prune(const fs::path& folder, const std::vector<fs::path>& present) {
    if (!mOn.load()) {
        return false;
    }
    // The entries below the folder: paths from "folder/" up to (not including) "folder0", '0' following '/'.
    std::string from = folder.native();
    // For "/photos" or "/photos/" this gives from "/photos/" and to "/photos0". An empty folder
    // gives "/" to "0", which covers every absolute path.
    if (from.empty() || from.back() != '/') {
        from += '/';
    }
    std::string to = from;
    to.back() = '/' + 1;
    std::unordered_set<std::string_view> listed;
    listed.reserve(present.size());
    for (const fs::path& file : present) {
        // The set holds views into `present`, which must outlive this call. Stored paths must
        // equal these bytes exactly to count as present.
        listed.insert(file.native());
    }
    const std::lock_guard lock(mMutex);
    TStatement select;
    TStatement remove;
    if (sqlite3_prepare_v2(mDatabase, "SELECT device, inode, path FROM photo WHERE path >= ?1 AND path < ?2",
                           -1, &select.Handle, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(mDatabase, "DELETE FROM photo WHERE device = ?1 AND inode = ?2", -1,
                           &remove.Handle, nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_bind_blob(select.Handle, 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
    sqlite3_bind_blob(select.Handle, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
    std::vector<std::pair<std::int64_t, std::int64_t>> gone;
    // The doomed keys are collected first and deleted afterwards in one write transaction. A step
    // error ends the scan early, with fewer deletions.
    while (sqlite3_step(select.Handle) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.Handle, 2));
        const std::string_view path(bytes ? bytes : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(select.Handle, 2)));
        if (!listed.contains(path)) {
            gone.emplace_back(sqlite3_column_int64(select.Handle, 0), sqlite3_column_int64(select.Handle, 1));
        }
    }
    if (gone.empty()) {
        return true;
    }
    return writeTransaction([&] {
        for (const auto& [device, inode] : gone) {
            sqlite3_reset(remove.Handle);
            sqlite3_bind_int64(remove.Handle, 1, device);
            sqlite3_bind_int64(remove.Handle, 2, inode);
            if (sqlite3_step(remove.Handle) != SQLITE_DONE) {
                return false;
            }
        }
        return true;
    });
}

bool TMetadataCache::Clear() {
    const std::lock_guard lock(mMutex);
    endLookups();
    // Kept entries are dropped too, so a later Flush cannot write back cells from before the
    // clear.
    mKept.clear();
    if (!exec("DELETE FROM photo")) {
        switchOff(errorText(mDatabase));
        return false;
    }
    return true;
}

QString TMetadataCache::TakeMessage() {
    const std::lock_guard lock(mMutex);
    // The message is handed out once: the next call returns "" until something new happens.
    return std::exchange(mMessage, QString());
}

void TMetadataCache::switchOff(const QString& why) {
    mOn.store(false);
    mKept.clear();
    mMessage =
        QStringLiteral("Der Zwischenspeicher der Metadaten ist für diesen Programmlauf ausgeschaltet: %1")
            .arg(why);
}

bool TMetadataCache::writeTransaction(const std::function<bool()>& steps) {
    // Short-circuit: the steps do not run if BEGIN fails, and COMMIT only runs if every step
    // succeeded.
    if (exec("BEGIN IMMEDIATE") && steps() && exec("COMMIT")) {
        return true;
    }
    // The reason is read before ROLLBACK, which would replace SQLite's error text.
    const QString why = errorText(mDatabase);
    exec("ROLLBACK");
    switchOff(why);
    return false;
}

bool TMetadataCache::exec(const char* sql) {
    return sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
