// SPDX-License-Identifier: MIT
#include "lumora/jobs/FileActions.h"

#include "lumora/jobs/JobFiles.h"

#include <system_error>

namespace fs = std::filesystem;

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
    if (!MoveFileNoReplace(source, target, error)) {
        return false;
    }
    Record({kind, source, target});
    return true;
}

bool TFileActions::CopyReplacing(const fs::path& source, const fs::path& target, QString* error) {
    if (!CopyJobFile(source, target, TExisting::Replace, error)) {
        return false;
    }
    Record({TFileActionKind::Copy, source, target});
    return true;
}

bool TFileActions::WriteFile(const fs::path& target, const QByteArray& bytes, bool replace, QString* error) {
    if (!WriteJobFile(target, bytes, replace ? TExisting::Replace : TExisting::Keep, error)) {
        return false;
    }
    Record({TFileActionKind::WriteFile, {}, target});
    return true;
}

bool TFileActions::Delete(const fs::path& file, QString* error) {
    if (!DeleteJobFile(file, error)) {
        return false;
    }
    Record({TFileActionKind::Delete, file, {}});
    return true;
}

void TFileActions::Record(const TFileAction& action) {
    if (mObserver) {
        mObserver(action);
    }
}
