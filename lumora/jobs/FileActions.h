// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <functional>

// Every change the rename job makes to the file system goes through one TFileActions object: renames and
// moves that never replace a file, copies that replace only through a complete temporary file, whole
// files written by the safe writer, deletions after packing. Each change that happened is reported to the
// observer, so a journal of the job (for an undo) can be kept in one place. Steps done by other writers
// (a resized picture, a zip archive) are reported with Record.

/// What one file operation did.
enum class TFileActionKind {
    Rename,       ///< renamed in its folder (Source -> Target)
    Move,         ///< moved into another folder (Source -> Target)
    Copy,         ///< copied (Source -> Target); a file at Target was replaced
    WriteFile,    ///< a file written whole (Target), replacing one of that name when asked
    Delete,       ///< deleted (Source)
    ReplaceImage, ///< a picture rewritten in place (Target): cannot be undone
    Pack          ///< a zip archive written or added to (Target): cannot be undone
};

struct TFileAction {
    TFileActionKind Kind;
    std::filesystem::path Source;
    std::filesystem::path Target;
};

class TFileActions {
public:
    using TObserver = std::function<void(const TFileAction&)>;

    /// Called after every operation that changed something.
    void SetObserver(TObserver observer) { mObserver = std::move(observer); }

    /// Renames or moves a regular file (also across file systems) and never replaces another file. A
    /// target that is the source itself (same path) is already done: true, nothing happens.
    bool MoveNoReplace(const std::filesystem::path& source, const std::filesystem::path& target,
                       TFileActionKind kind, QString* error);
    /// Copies a file; a file at the target is replaced, but only by the complete copy. A copy onto the
    /// source itself (under any name) fails and leaves it untouched.
    bool CopyReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                       QString* error);
    /// Writes `bytes` as the whole file: completely or not at all.
    bool WriteFile(const std::filesystem::path& target, const QByteArray& bytes, bool replace,
                   QString* error);
    /// Deletes a regular file.
    bool Delete(const std::filesystem::path& file, QString* error);
    /// Reports a change another writer made.
    void Record(const TFileAction& action);

private:
    TObserver mObserver;
};
