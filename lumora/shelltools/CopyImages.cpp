// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyImages.h"

#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/NameRules.h"
#include "support/SafeFile.h"
#include "support/SystemErrorText.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

int CopyProgressPercent(int rowsDone, int rowCount) {
    if (rowCount <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<long long>(rowsDone) * 100 / rowCount);
}

int CopyImages(const QList<TNativePath>& files, const QString& targetFolder, TCopyObserver& observer,
               const std::atomic<bool>& abortRequested) {
    const fs::path folder = NativePath(targetFolder.trimmed());
    const int rowCount = static_cast<int>(files.size());
    int copied = 0;
    for (int row = 0; row < rowCount && !abortRequested; ++row) {
        observer.ProcessEvents();
        if (abortRequested) {
            break;
        }
        const fs::path source = files[row].Path();
        // A path ending in a separator has no file name; "a/.." would name the folder above the target.
        const fs::path name = source.filename();
        const fs::path target = folder / name;
        observer.RowStarted(row, rowCount, CopyProgressPercent(row, rowCount), PathDisplayText(source),
                            PathDisplayText(target));
        // The target is the folder the window shows and the file's own name: the source path and the
        // reason say it all, on one line each in the final message.
        int errorNumber = 0;
        if (!NamesAnEntry(name)) {
            observer.RowFailed(row, PathDisplayText(source) + QStringLiteral(": Kein gültiger Dateiname"));
        } else if (!CopyFileSafely(source, target, TReplace::Never, &errorNumber)) {
            observer.RowFailed(row,
                               PathDisplayText(source) + QStringLiteral(": ") + SystemErrorText(errorNumber));
        } else {
            ++copied;
        }
    }
    return copied;
}

bool CreateFolderWithParents(const QString& folder, QString* error) {
    std::error_code code;
    fs::create_directories(NativePath(folder), code);
    if (code) {
        return ReportFailure(error, SystemErrorText(code.value()));
    }
    return true;
}
