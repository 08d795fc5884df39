// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

// The one way files are written and moved: completely or not at all, and never over a file nobody asked to
// replace. Standard C++ only (no Qt), so the metadata reader can use it too; one source file per system.

/// Whether committing may replace a file that already has the target's name.
enum class TReplace {
    Allowed,         ///< the old file is replaced in one step; until then it stays byte for byte. A link is
                     ///< followed: the user's own settings may be links into a folder of his dotfiles
    AllowedNoFollow, ///< a regular file of that name is replaced as with Allowed; a symbolic link there
                     ///< fails with ELOOP and is neither followed nor replaced (files a job writes into
                     ///< photo folders, where anyone who can write there may have planted a link)
    Never            ///< the commit fails when anything has that name: EEXIST, or ELOOP for a symbolic link
};

/// Writes one file completely or not at all. The bytes go into a temporary file beside the target,
/// created exclusively and locked (flock) until it is in place or removed; Commit() checks that every byte
/// arrived, syncs it and renames it over the target in one step. The replaced file's permission bits (and
/// owner, where allowed) are kept; under TReplace::Allowed a target that is a symbolic link is written at
/// the link's destination, so the link stays and points at the new bytes; the other rules never follow a
/// link at the target. Dropping the object before a successful Commit() removes the temporary file and
/// leaves the target as it was. Each step returns false on failure; ErrorNumber() then tells why (an errno
/// value).
class TSafeFile {
public:
    explicit TSafeFile(std::filesystem::path target, TReplace replace = TReplace::Allowed);
    ~TSafeFile();
    TSafeFile(const TSafeFile&) = delete;
    TSafeFile& operator=(const TSafeFile&) = delete;

    /// Creates the temporary file. Fails at once under TReplace::Never when the target exists, and under
    /// TReplace::AllowedNoFollow when it is a link (ELOOP) or anything but a regular file.
    bool Open();
    /// Appends bytes; fails on a short write (full disk, size limit) or when the file is not open.
    bool Write(std::string_view bytes);
    /// On commit the new file takes the permission bits and the modification time of `source` instead of
    /// the replaced file's (copies keep their original's date). Call after Open(); false when `source`
    /// cannot be examined.
    bool TakeAttributesFrom(const std::filesystem::path& source);
    /// On commit the new file is readable and writable by its owner only (0600), whatever it replaces
    /// (caches of the user's pictures that other users must not see).
    void KeepPrivate() { mKeepPrivate = true; }
    /// Syncs the data and puts the file in place. False leaves the target untouched.
    bool Commit();

    /// errno of the first failure; 0 while everything worked.
    int ErrorNumber() const { return mErrorNumber; }
    /// The path the file was asked for (not its link destination).
    const std::filesystem::path& Target() const { return mTarget; }

private:
    struct TState;

    bool fail(int errorNumber);
    void discard();

    std::filesystem::path mTarget;
    TReplace mReplace;
    std::unique_ptr<TState> mState;
    int mErrorNumber = 0;
    bool mKeepPrivate = false;
};

/// Writes `bytes` to `target` completely or not at all (see TSafeFile). On failure `errorNumber` (when
/// given) receives the errno value.
bool WriteFileSafely(const std::filesystem::path& target, std::string_view bytes, TReplace replace,
                     int* errorNumber = nullptr);

/// Copies `source` to `target` through TSafeFile: the copy keeps the source's permission bits and
/// modification time; a failed copy leaves no partial file. A copy onto the source itself (the same file
/// under any name) fails with EINVAL and leaves it untouched.
bool CopyFileSafely(const std::filesystem::path& source, const std::filesystem::path& target,
                    TReplace replace, int* errorNumber = nullptr);

/// Moves (renames) `source` to `target` without ever replacing a file of the target's name (EEXIST then).
/// Across file systems the file is copied (keeping its date) and the source removed only after the copy is
/// complete; if the source cannot be removed, the copy is removed again and the move fails.
bool MoveFileNoReplace(const std::filesystem::path& source, const std::filesystem::path& target,
                       int* errorNumber = nullptr);

/// Removes the temporary files TSafeFile left in `folder` when its program was killed before the commit.
/// A writer holds the lock on its temporary file as long as it lives, so only a file that nobody holds is
/// left over; only the user's own regular files of the writer's naming are touched. The paths removed.
std::vector<std::filesystem::path> RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder);
