// SPDX-License-Identifier: MIT
#include "lumora/jobs/FileActions.h"

#include "support/FileWriter.h"
#include "support/SafeFile.h"
#include "support/SystemErrorText.h"

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool failed(QString* error, const QString& text, int errorNumber) {
    if (error != nullptr) {
        *error = text + QStringLiteral(": ") + SystemErrorText(errorNumber);
    }
    return false;
}

QString shown(const fs::path& path) {
    return PathDisplayText(path);
}

} // namespace

bool TFileActions::MoveNoReplace(const fs::path& source, const fs::path& target, TFileActionKind kind,
                                 QString* error) {
    const QString what =
        QStringLiteral("Die Datei %1 konnte nicht nach %2 gebracht werden").arg(shown(source), shown(target));
    std::error_code status;
    const fs::file_status type = fs::symlink_status(source, status);
    if (!fs::exists(type)) {
        return failed(error, what, ENOENT);
    }
    // Jobs move photos, never folders or links.
    if (!fs::is_regular_file(type)) {
        return failed(error, what, EISDIR);
    }
    if (source == target) {
        return true;
    }
    int errorNumber = 0;
    if (!::MoveFileNoReplace(source, target, &errorNumber)) {
        return failed(error, what, errorNumber);
    }
    Record({kind, source, target});
    return true;
}

bool TFileActions::CopyReplacing(const fs::path& source, const fs::path& target, QString* error) {
    int errorNumber = 0;
    if (!CopyFileSafely(source, target, TReplace::Allowed, &errorNumber)) {
        return failed(error,
                      QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden")
                          .arg(shown(source), shown(target)),
                      errorNumber);
    }
    Record({TFileActionKind::Copy, source, target});
    return true;
}

bool TFileActions::WriteFile(const fs::path& target, const QByteArray& bytes, bool replace, QString* error) {
    if (!WriteWholeFile(target, bytes, error, replace ? TReplace::Allowed : TReplace::Never)) {
        return false;
    }
    Record({TFileActionKind::WriteFile, {}, target});
    return true;
}

bool TFileActions::Delete(const fs::path& file, QString* error) {
    std::error_code status;
    if (!fs::is_regular_file(fs::symlink_status(file, status))) {
        return failed(error, QStringLiteral("Die Datei %1 konnte nicht gelöscht werden").arg(shown(file)),
                      ENOENT);
    }
    std::error_code removed;
    if (!fs::remove(file, removed)) {
        return failed(error, QStringLiteral("Die Datei %1 konnte nicht gelöscht werden").arg(shown(file)),
                      removed ? removed.value() : ENOENT);
    }
    Record({TFileActionKind::Delete, file, {}});
    return true;
}

void TFileActions::Record(const TFileAction& action) {
    if (mObserver) {
        mObserver(action);
    }
}
