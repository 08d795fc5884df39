// SPDX-License-Identifier: MIT
#include "patchwell/FileInstaller.h"
#include "support/NativePath.h"
#include "support/SafeFile.h"
#include "support/SystemErrorText.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Permission bits for each folder created on the way to a target.
constexpr mode_t kFolderMode = 0755;
// Names beside a target are tried in turn until one is free; a hundred taken ones mean something is wrong.
constexpr int kSiblingAttempts = 100;

/// One file on its way: staged beside its target, then moved over it.
struct TStep {
    // Encoded with QFile::encodeName, so the native byte form of the Qt path.
    fs::path Target;
    fs::path Staged;                ///< empty until staged
    std::optional<fs::path> Backup; ///< the replaced file, a second name of it beside the target
    // Set only once the staged file has replaced or taken the target's place. RollBack uses it to
    // tell a step to put back from one to clean up.
    bool Moved = false;
};

/// ".NAME.KIND", ".NAME.KIND-2", ... beside `target`: hidden, and never a name the update itself uses.
fs::path sibling(const fs::path& target, const char* kind, int attempt) {
    // For target /opt/app/lib.so and kind "update", attempt 0 gives /opt/app/.lib.so.update and
    // attempt 1 gives /opt/app/.lib.so.update-2. The numbering therefore starts at 2.
    std::string name(1, '.');
    name.append(target.filename().string()).append(1, '.').append(kind);
    if (attempt > 0) {
        name.append(1, '-').append(std::to_string(attempt + 1));
    }
    return target.parent_path() / name;
}

QString shown(const fs::path& path) {
    return PathDisplayText(path);
}

// Returns false so a caller can end with "return fail(...)" in one statement.
bool fail(QString* error, const QString& text) {
    *error = text;
    return false;
}

class TInstallRun {
public:
    // Builds one step per file in the same order. StageAll indexes mSteps by the position in
    // files, so it must get the same vector.
    explicit TInstallRun(const std::vector<TInstallFile>& files) {
        for (const TInstallFile& file : files) {
            mSteps.push_back(
                {fs::path(QFile::encodeName(file.Target).toStdString()), {}, std::nullopt, false});
        }
    }

    bool StageAll(const std::vector<TInstallFile>& files, QString* failedTarget, QString* error) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const fs::path source(QFile::encodeName(files[i].Source).toStdString());
            // The target's folders must exist before the download can be moved beside it.
            if (!createFolders(mSteps[i].Target.parent_path(), error) ||
                !stage(mSteps[i], source, static_cast<mode_t>(files[i].Mode), error)) {
                *failedTarget = files[i].Target;
                return false;
            }
        }
        return true;
    }

    bool MoveAllIn(QString* failedTarget, QString* error) {
        // Stops at the first failure. Later steps keep Moved false and so are only cleaned up by
        // RollBack.
        for (TStep& step : mSteps) {
            if (!moveIn(step, error)) {
                *failedTarget = shown(step.Target);
                return false;
            }
        }
        return true;
    }

    /// Puts back what was moved and removes what was staged or created; adds to `error` what could not be
    /// put back.
    void RollBack(QString* error) {
        // Walks the steps in reverse, so the last file moved in is put back first. A moved step is
        // restored through putBack. A step that was staged but never moved has its staged file
        // removed. A step that was never staged is left alone.
        for (auto step = mSteps.rbegin(); step != mSteps.rend(); ++step) {
            const int putBackError = step->Moved ? putBack(*step) : 0;
            if (putBackError != 0) {
                *error += QStringLiteral(" Die alte Datei %1 konnte nicht zurückgestellt werden: %2")
                              .arg(shown(step->Target), SystemErrorText(putBackError));
                if (step->Backup) {
                    *error += QStringLiteral("; sie liegt als %1 daneben.").arg(shown(*step->Backup));
                }
            } else if (!step->Moved && !step->Staged.empty()) {
                ::unlink(step->Staged.c_str());
            }
        }
        // Folders were recorded outermost first, so the reverse walk removes the innermost first.
        // rmdir only succeeds on empty folders, so a folder that still holds anything stays.
        for (auto folder = mCreatedFolders.rbegin(); folder != mCreatedFolders.rend(); ++folder) {
            ::rmdir(folder->c_str());
        }
    }

    /// The replaced files are no longer needed once every new one is in place.
    void Finish() {
        // Each backup is a second name of the old content, so unlinking it leaves the newly placed
        // target untouched.
        for (const TStep& step : mSteps) {
            if (step.Backup) {
                ::unlink(step.Backup->c_str());
            }
        }
    }

private:
    // Walks upward from the folder while stat reports ENOENT, collecting each missing level, and
    // stops at the root, where parent_path returns the path itself. For /opt/app/a/b with only
    // /opt/app present, missing is [b, a], so a is created before b. A stat failure other than
    // ENOENT ends the walk, and the mkdir that follows reports the problem.
    bool createFolders(const fs::path& folder, QString* error) {
        std::vector<fs::path> missing;
        struct stat status {};
        for (fs::path at = folder; !at.empty() && ::stat(at.c_str(), &status) != 0 && errno == ENOENT;
             at = at.parent_path()) {
            missing.push_back(at);
            if (at == at.parent_path()) {
                break;
            }
        }
        for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
            if (::mkdir(at->c_str(), kFolderMode) != 0) {
                const int errorNumber = errno;
                return fail(error, FolderCreateErrorText(shown(*at), errorNumber));
            }
            // Recorded only after mkdir succeeds, so RollBack removes only folders this run
            // created.
            mCreatedFolders.push_back(*at);
        }
        return true;
    }

    bool stage(TStep& step, const fs::path& source, mode_t mode, QString* error) {
        int errorNumber = EEXIST;
        // Tries the next sibling name for as long as the previous move reported EEXIST, up to
        // kSiblingAttempts names. MoveFileNoReplace never overwrites an existing file.
        for (int attempt = 0; attempt < kSiblingAttempts && errorNumber == EEXIST; ++attempt) {
            const fs::path staged = sibling(step.Target, "update", attempt);
            if (MoveFileNoReplace(source, staged, &errorNumber)) {
                step.Staged = staged;
            }
        }
        if (step.Staged.empty()) {
            return fail(error, QStringLiteral("Die Datei %1 konnte nicht neben ihren Platz gelegt werden: %2")
                                   .arg(shown(step.Target), SystemErrorText(errorNumber)));
        }
        // Permissions are set on the staged copy, so the target gets its mode in the same step
        // that puts it in place.
        if (::chmod(step.Staged.c_str(), mode) != 0) {
            const int errorNumber = errno;
            return fail(error, QStringLiteral("Die Rechte der Datei %1 konnten nicht gesetzt werden: %2")
                                   .arg(shown(step.Target), SystemErrorText(errorNumber)));
        }
        return true;
    }

    // The target keeps its own name, so the later rename over it replaces the file in one step.
    // Meanwhile the backup name still holds the old content.
    bool keepReplacedFile(TStep& step, QString* error) {
        int errorNumber = EEXIST;
        for (int attempt = 0; attempt < kSiblingAttempts && errorNumber == EEXIST; ++attempt) {
            const fs::path backup = sibling(step.Target, "old", attempt);
            // A second name of the old file (a link is taken as itself): it stays in place until replaced.
            if (::linkat(AT_FDCWD, step.Target.c_str(), AT_FDCWD, backup.c_str(), 0) == 0) {
                step.Backup = backup;
                return true;
            }
            errorNumber = errno;
        }
        return fail(error, QStringLiteral("Die Datei %1 kann nicht ersetzt werden: %2")
                               .arg(shown(step.Target), SystemErrorText(errorNumber)));
    }

    bool moveIn(TStep& step, QString* error) {
        struct stat status {};
        // lstat does not follow a symbolic link at the target, so a link is replaced rather than
        // whatever it points to.
        const bool exists = ::lstat(step.Target.c_str(), &status) == 0;
        if (exists && S_ISDIR(status.st_mode)) {
            return fail(error,
                        QStringLiteral("Am Platz der Datei %1 liegt ein Ordner.").arg(shown(step.Target)));
        }
        if (exists && !keepReplacedFile(step, error)) {
            return false;
        }
        int errorNumber = 0;
        // An existing target is replaced in one step by rename. A free place is filled with
        // MoveFileNoReplace, so a file that appears there meanwhile is not overwritten.
        const bool moved = exists ? ::rename(step.Staged.c_str(), step.Target.c_str()) == 0
                                  : MoveFileNoReplace(step.Staged, step.Target, &errorNumber);
        if (!moved) {
            // errno belongs to the rename path only; MoveFileNoReplace returns its error through
            // errorNumber.
            errorNumber = exists ? errno : errorNumber;
            // The old file is still at the target, so its second name is dropped. With Moved left
            // false, RollBack then removes only the staged file.
            if (step.Backup) {
                ::unlink(step.Backup->c_str());
                step.Backup.reset();
            }
            return fail(error, QStringLiteral("Die Datei %1 konnte nicht an ihren Platz gebracht werden: %2")
                                   .arg(shown(step.Target), SystemErrorText(errorNumber)));
        }
        step.Moved = true;
        return true;
    }

    /// The old file back at its place, or the new one removed where there was none; errno on failure.
    static int putBack(const TStep& step) {
        const int result =
            step.Backup ? ::rename(step.Backup->c_str(), step.Target.c_str()) : ::unlink(step.Target.c_str());
        return result == 0 ? 0 : errno;
    }

    std::vector<TStep> mSteps;
    std::vector<fs::path> mCreatedFolders;
};

} // namespace

// Nothing touches a target until every file is staged. Any failure, in staging or in moving, leads
// to RollBack, and Finish runs only after every file is in place.
bool InstallAllOrNothing(const std::vector<TInstallFile>& files, QString* failedTarget, QString* error) {
    TInstallRun run(files);
    if (!run.StageAll(files, failedTarget, error) || !run.MoveAllIn(failedTarget, error)) {
        run.RollBack(error);
        return false;
    }
    run.Finish();
    return true;
}
