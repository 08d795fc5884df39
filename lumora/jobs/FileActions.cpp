// SPDX-License-Identifier: MIT
#include "lumora/jobs/FileActions.h"

#include "lumora/jobs/JobFiles.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool pathTaken(const fs::path& path) {
    std::error_code status;
    return fs::exists(fs::symlink_status(path, status));
}

} // namespace

bool TFileActions::mayAct(QString* error) const {
    return !mGate || mGate(error);
}

bool TFileActions::MoveNoReplace(const fs::path& source, const fs::path& target, TFileActionKind kind,
                                 QString* error) {
    if (source == target) {
        // Already where it belongs when it is a photo; anything else (nothing, a folder, a link) gets the
        // move's own refusal, which never reaches the point of moving.
        std::error_code status;
        if (fs::is_regular_file(fs::symlink_status(source, status))) {
            return true;
        }
        return MoveFileNoReplace(source, target, error);
    }
    if (!mayAct(error) || !MoveFileNoReplace(source, target, error)) {
        return false;
    }
    Record({kind, source, target});
    return true;
}

bool TFileActions::CopyNoReplace(const fs::path& source, const fs::path& target, QString* error) {
    if (!mayAct(error) || !CopyJobFile(source, target, TExisting::Keep, error)) {
        return false;
    }
    Record({TFileActionKind::Copy, source, target});
    return true;
}

bool TFileActions::WriteFile(const fs::path& target, const QByteArray& bytes, bool replace, QString* error) {
    if (!mayAct(error)) {
        return false;
    }
    const bool replacing = replace && pathTaken(target);
    if (!WriteJobFile(target, bytes, replace ? TExisting::ReplaceNoFollow : TExisting::Keep, error)) {
        return false;
    }
    Record({TFileActionKind::WriteFile, {}, target, replacing});
    return true;
}

bool TFileActions::Delete(const fs::path& file, QString* error) {
    if (!mayAct(error) || !DeleteJobFile(file, error)) {
        return false;
    }
    Record({TFileActionKind::Delete, file, {}});
    return true;
}

bool TFileActions::CreateFolders(const fs::path& folder, QStringList* created, QString* error) {
    std::error_code status;
    if (fs::is_directory(fs::status(folder, status))) {
        return true;
    }
    // Folders are created one by one through the gate, so each is in the journal before the next.
    std::vector<fs::path> missing;
    for (fs::path probe = folder.lexically_normal(); !probe.empty() && !pathTaken(probe);) {
        missing.insert(missing.begin(), probe);
        const fs::path parent = probe.parent_path();
        if (parent == probe) {
            break;
        }
        probe = parent;
    }
    for (const fs::path& path : missing) {
        QStringList made;
        if (!mayAct(error) || !MakeFolderPath(path, &made, error)) {
            return false;
        }
        if (created != nullptr) {
            created->append(made);
        }
        if (!made.isEmpty()) {
            Record({TFileActionKind::CreateFolder, {}, path});
        }
    }
    return MakeFolderPath(folder, created, error);
}

void TFileActions::Record(const TFileAction& action) {
    if (mObserver) {
        mObserver(action);
    }
}
