// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyImages.h"

#include "lumora/shelltools/CopyList.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/SafeFile.h"
#include "support/SystemErrorText.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The file-name part of a path in bytes; empty when the path ends in a separator.
QByteArray fileNamePart(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

/// A name that would leave the target folder or name the folder itself is never a target.
bool usableName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != "..";
}

fs::path bytesPath(const QByteArray& bytes) {
    return fs::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

int CopyProgressPercent(int rowsDone, int rowCount) {
    if (rowCount <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<long long>(rowsDone) * 100 / rowCount);
}

int CopyImages(const QByteArrayList& files, const QString& targetFolder, TCopyObserver& observer,
               const std::atomic<bool>& abortRequested) {
    const fs::path folder = NativePath(targetFolder.trimmed());
    const int rowCount = static_cast<int>(files.size());
    int copied = 0;
    for (int row = 0; row < rowCount && !abortRequested; ++row) {
        observer.ProcessEvents();
        if (abortRequested) {
            break;
        }
        const QByteArray& source = files[row];
        const QByteArray name = fileNamePart(source);
        const fs::path target = folder / bytesPath(name);
        observer.RowStarted(row, rowCount, CopyProgressPercent(row, rowCount), DisplayPath(source),
                            DisplayPath(QByteArray::fromStdString(target.native())));
        if (usableName(name) && CopyFileSafely(bytesPath(source), target, TReplace::Never)) {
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
