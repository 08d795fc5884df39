// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

// Every change the rename and sort jobs make to the file system goes through one TFileActions object:
// renames, moves and copies that never replace a file nor follow a link at their target, whole files
// written by the safe writer, deletions after packing, new folders. Each change is announced to the gate
// before it starts and reported to the observer when it is over (done or not), so a journal of the job
// (for an undo) can be kept in one place and written ahead of every change. Steps done by other writers
// (a resized picture, a zip archive) are reported with Record. When the gate says no (a journal that can
// no longer be written), the change does not happen, so the user never gets a change he cannot undo.

/// What one file operation did.
enum class TFileActionKind {
    Rename,       ///< renamed in its folder (Source -> Target)
    Move,         ///< moved into another folder (Source -> Target)
    Copy,         ///< copied (Source -> Target), to a name that was free
    WriteFile,    ///< a file written whole (Target), replacing one of that name when asked
    Delete,       ///< deleted (Source)
    ReplaceImage, ///< a picture rewritten in place (Target): cannot be undone
    Pack,         ///< a zip archive written or added to (Target): cannot be undone
    CreateFolder, ///< a folder created (Target)
    Rotate        ///< a picture turned in place (Target); its bytes from before kept in the file Source
};

struct TFileAction {
    TFileActionKind Kind;
    std::filesystem::path Source;
    std::filesystem::path Target;
    bool Replaced = false; ///< a Copy or WriteFile took the place of a file that was there before
    QByteArray Content{};  ///< for WriteFile and Rotate: the bytes written
};

class TFileActions {
public:
    /// Told after every announced operation whether it happened (`done`), and of every Record.
    using TObserver = std::function<void(const TFileAction& action, bool done)>;
    /// Asked before every operation, with the operation; when it says false (with a text), the
    /// operation does not happen.
    using TGate = std::function<bool(const TFileAction& action, QString* error)>;

    void SetObserver(TObserver observer) { mObserver = std::move(observer); }
    void SetGate(TGate gate) { mGate = std::move(gate); }

    /// Renames or moves a regular file (also across file systems) and never replaces another file. A
    /// target that is the source itself (same path) is already done: true, nothing happens.
    bool MoveNoReplace(const std::filesystem::path& source, const std::filesystem::path& target,
                       TFileActionKind kind, QString* error);
    /// Copies a file to a name that is free: the copy is created exclusively, so a file or link at the
    /// target (also one put there while copying) makes the copy fail and stays as it is.
    bool CopyNoReplace(const std::filesystem::path& source, const std::filesystem::path& target,
                       QString* error);
    /// Writes `bytes` as the whole file: completely or not at all. With `replace` a regular file of that
    /// name is replaced; a link there is never followed nor replaced.
    bool WriteFile(const std::filesystem::path& target, const QByteArray& bytes, bool replace,
                   QString* error);
    /// Replaces the regular file `target` by `bytes` in place, completely or not at all; it keeps its
    /// permissions and modification time. `original` is where the job kept its bytes from before (a file
    /// this job wrote), which an undo puts back.
    bool RotateInPlace(const std::filesystem::path& target, const QByteArray& bytes,
                       const std::filesystem::path& original, QString* error);
    /// Deletes a regular file.
    bool Delete(const std::filesystem::path& file, QString* error);
    /// Creates `folder` with every missing folder above it, each reported as CreateFolder; their display
    /// texts are appended to `created` (may be nullptr). True when the folder exists afterwards.
    bool CreateFolders(const std::filesystem::path& folder, QStringList* created, QString* error);
    /// Reports a change another writer made.
    void Record(const TFileAction& action);

private:
    bool mayAct(const TFileAction& action, QString* error) const;
    /// Tells the observer how the announced `action` ended; returns `done`.
    bool ended(const TFileAction& action, bool done);

    TObserver mObserver;
    TGate mGate;
};
