// SPDX-License-Identifier: MIT
#include "lumora/jobs/FileActions.h"

#include "lumora/jobs/JobFiles.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// symlink_status does not follow links, so a link, even one pointing nowhere, counts as taken; a
// status that cannot be read counts as free.
bool pathTaken(const fs::path& path) {
    std::error_code status;
    return fs::exists(fs::symlink_status(path, status));
}

} // namespace

// Without a gate every action may happen.
bool TFileActions::mayAct(const TFileAction& action, QString* error) const {
    return !mGate || mGate(action, error);
}

// Reached only for actions that passed the gate, and from Record, so the observer never hears of a
// refused change.
bool TFileActions::ended(const TFileAction& action, bool done) {
    if (mObserver) {
        mObserver(action, done);
    }
    return done;
}

bool TFileActions::MoveNoReplace(const fs::path& source, const fs::path& target, TFileActionKind kind,
                                 QString* error) {
    // The same-path case passes neither gate nor observer, so nothing of it reaches the journal.
    if (source == target) {
        // Already where it belongs when it is a photo; anything else (nothing, a folder, a link) gets the
        // move's own refusal, which never reaches the point of moving.
        std::error_code status;
        if (fs::is_regular_file(fs::symlink_status(source, status))) {
            return true;
        }
        return MoveFileNoReplace(source, target, error);
    }
    const TFileAction action{kind, source, target};
    if (!mayAct(action, error)) {
        return false;
    }
    return ended(action, MoveFileNoReplace(source, target, error));
}

bool TFileActions::CopyNoReplace(const fs::path& source, const fs::path& target, QString* error) {
    const TFileAction action{TFileActionKind::Copy, source, target};
    if (!mayAct(action, error)) {
        return false;
    }
    return ended(action, CopyJobFile(source, target, TExisting::Keep, error));
}

bool TFileActions::WriteFile(const fs::path& target, const QByteArray& bytes, bool replace, QString* error) {
    // Replaced is true only with replace and something already at the target, which tells the
    // journal an older file had that name.
    const TFileAction action{TFileActionKind::WriteFile, {}, target, replace && pathTaken(target), bytes};
    if (!mayAct(action, error)) {
        return false;
    }
    return ended(action,
                 WriteJobFile(target, bytes, replace ? TExisting::ReplaceNoFollow : TExisting::Keep, error));
}

bool TFileActions::RotateInPlace(const fs::path& target, const QByteArray& bytes, const fs::path& original,
                                 QString* error) {
    std::error_code status;
    // The target check comes before the gate, so a vanished file is reported without announcing
    // anything.
    if (!fs::is_regular_file(fs::symlink_status(target, status))) {
        return ReportFailure(
            error, QStringLiteral("Die Datei %1 ist nicht mehr vorhanden.").arg(PathDisplayText(target)));
    }
    const TFileAction action{TFileActionKind::Rotate, original, target, false, bytes};
    if (!mayAct(action, error)) {
        return false;
    }
    TFileWriter writer(target);
    // The steps short-circuit: the first failure skips the rest, and the observer hears false.
    return ended(action, writer.Open(error) && writer.TakeAttributesFrom(target, error) &&
                             writer.Write(bytes, error) && writer.Commit(error));
}

bool TFileActions::Delete(const fs::path& file, QString* error) {
    const TFileAction action{TFileActionKind::Delete, file, {}};
    if (!mayAct(action, error)) {
        return false;
    }
    return ended(action, DeleteJobFile(file, error));
}

bool TFileActions::CreateFolders(const fs::path& folder, QStringList* created, QString* error) {
    std::error_code status;
    // A folder that is already there (also through a link, since status follows links) returns
    // true with nothing announced or appended to created.
    if (fs::is_directory(fs::status(folder, status))) {
        return true;
    }
    // Folders are created one by one through the gate, so each is in the journal before the next.
    std::vector<fs::path> missing;
    // Walks up to the first path that is taken, inserting at the front, so missing lists the
    // outermost folder first. For a/b/c with only a present it holds a/b, then a/b/c.
    for (fs::path probe = folder.lexically_normal(); !probe.empty() && !pathTaken(probe);) {
        missing.insert(missing.begin(), probe);
        const fs::path parent = probe.parent_path();
        if (parent == probe) {
            break;
        }
        probe = parent;
    }
    for (const fs::path& path : missing) {
        const TFileAction action{TFileActionKind::CreateFolder, {}, path};
        if (!mayAct(action, error)) {
            return false;
        }
        QStringList made;
        const bool madeFolder = MakeFolderPath(path, &made, error);
        // A folder another program created meanwhile is not this job's: its undo leaves it.
        ended(action, madeFolder && !made.isEmpty());
        if (!madeFolder) {
            return false;
        }
        if (created != nullptr) {
            created->append(made);
        }
    }
    // With every folder made this finds nothing left to create. When missing was empty because a
    // file holds the path, this gives the error.
    return MakeFolderPath(folder, created, error);
}

// Reported as done without asking the gate: the change was already made.
void TFileActions::Record(const TFileAction& action) {
    ended(action, true);
}
